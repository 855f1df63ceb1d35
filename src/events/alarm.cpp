/*
 * Composes the operator's alarm texts in Chinese, with each number formatted by the "00.0"
 * pattern. The kind picks between the flow and pressure wordings. Any kind other than
 * UnconfirmedFlow, or MismatchFlow in mismatchMessage, gets the pressure text.
 */
#include "events/alarm.h"

#include "platform/text_rules.h"

namespace alarms {

QString unconfirmedMessage(AlarmKind kind, double sent)
{
    const QString text = kind == AlarmKind::UnconfirmedFlow ? QStringLiteral("泵未确认设定流量 %1 ml/min")
                                                            : QStringLiteral("泵未确认设定压力 %1 MPa");
    return text.arg(textrules::pattern00_0(sent));
}

QString mismatchMessage(AlarmKind kind, const QString& reported, double sent)
{
    const QString text = kind == AlarmKind::MismatchFlow ? QStringLiteral("泵报告的设定流量 %1 与发送的 %2 不同")
                                                         : QStringLiteral("泵报告的设定压力 %1 与发送的 %2 不同");
    // reported goes in as the caller gave it; only sent is formatted.
    return text.arg(reported, textrules::pattern00_0(sent));
}

QString highMessage(double pressure, double level)
{
    // Both numbers go into one arg call, so they are substituted together and a "%" in the first
    // cannot be taken as a placeholder.
    return QStringLiteral("压力过高：%1 MPa（报警限 %2 MPa）")
        .arg(textrules::pattern00_0(pressure), textrules::pattern00_0(level));
}

QString lowMessage(double pressure, double level)
{
    return QStringLiteral("压力过低：%1 MPa（报警限 %2 MPa）")
        .arg(textrules::pattern00_0(pressure), textrules::pattern00_0(level));
}

QString lostMessage(const QString& reason)
{
    return QStringLiteral("串口连接中断：%1").arg(reason);
}

QString staleMessage()
{
    return QStringLiteral("泵无应答");
}

QString stopPendingMessage()
{
    return QStringLiteral("停泵命令未能发送，串口恢复后立即发送");
}

QString runUnknownMessage()
{
    return QStringLiteral("串口恢复后泵运行状态未知：请按 RUN 或 STOP");
}

QString unfinishedMessage(bool quitWhileRunning, const QString& lastLine)
{
    // The wording depends on whether the last session quit with the pump running or ended without
    // closing properly. lastLine fills the brackets in both.
    return (quitWhileRunning ? QStringLiteral("上次退出时泵仍在运行（%1）")
                             : QStringLiteral("上次运行未正常结束（%1）：泵可能仍在运行"))
        .arg(lastLine);
}

} // namespace alarms
