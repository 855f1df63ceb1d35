#pragma once

#include <QString>

// What the operator (or a remote client) reads about programs, in one place: the file's and the
// table's refusals, the window's boxes and the timed run's refusal, which its owner shows.
namespace program::texts {

inline QString title()
{
    return QStringLiteral("运行程序");
}
// The program window's title, naming what its table shows: a file, "未保存", or who started it.
inline QString windowTitle(const QString& name)
{
    return QStringLiteral("运行程序 — %1").arg(name);
}
// A program never saved, or changed since it was opened or saved.
inline QString unsaved()
{
    return QStringLiteral("未保存");
}
// 定时(T) > 开始 or 继续 while a program runs.
inline QString programRuns()
{
    return QStringLiteral("程序运行中，不能开始定时运行");
}
// 开始 in the program window while a timed run is on.
inline QString timedRunOn()
{
    return QStringLiteral("定时运行中，不能开始程序");
}
inline QString fileLine(int line, const QString& reason)
{
    return QStringLiteral("程序文件第 %1 行：%2").arg(line).arg(reason);
}
// A remote program_start's step n (from 1), which has no file line to name.
inline QString remoteStep(int step, const QString& reason)
{
    return QStringLiteral("第 %1 步：%2").arg(step).arg(reason);
}
inline QString fileUnreadable(const QString& reason)
{
    return QStringLiteral("程序文件无法读取：%1").arg(reason);
}
inline QString fileUnwritable(const QString& reason)
{
    return QStringLiteral("程序文件无法保存：%1").arg(reason);
}
inline QString tableRow(int row, const QString& reason)
{
    return QStringLiteral("第 %1 行：%2").arg(row).arg(reason);
}
inline QString noSteps()
{
    return QStringLiteral("程序中没有步骤");
}
// A step's line, or a remote step's array, with other than its four fields.
inline QString fieldCount(qsizetype count)
{
    return QStringLiteral("应有 4 个字段，此行有 %1 个").arg(count);
}

} // namespace program::texts
