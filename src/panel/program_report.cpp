#include "panel/program_report.h"

#include "events/program_events.h"
#include "journal/journal_writer.h"
#include "program/program_runner.h"
#include "report/report_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <cstdlib>

namespace {

// As the journal writes times, which --from and --to take back exactly.
QString journalTime(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const int offset = local.offsetFromUtc() / 60;
    // Qt writes an offset of zero as "Z"; the journal, and so --from, as "+00:00".
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))
           + QStringLiteral("%1%2:%3")
                 .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                 .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                 .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
}

// The panel's own program, beside whichever program runs this (the panel, or a test of it).
QString panelProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("duravel-panel"), {QCoreApplication::applicationDirPath()});
}

} // namespace

ProgramReport::ProgramReport(ProgramRunner& runner, JournalWriter& journal, SettingsFile& settings, QObject* parent)
    : QObject(parent), m_journal(journal), m_settings(settings)
{
    connect(&runner, &ProgramRunner::happened, this, &ProgramReport::happened);
}

// A report still being made when the panel ends goes with it: it was seconds from its end. Its
// end is told to nobody, since this object is going too.
ProgramReport::~ProgramReport()
{
    if (m_child)
        m_child->disconnect(this);
}

void ProgramReport::happened(const program::Event& event)
{
    if (event.change == program::Change::Start)
        m_startMs = event.atMs;
    else if (event.change == program::Change::Finished || event.change == program::Change::Stop)
        make(event.atMs);
}

void ProgramReport::make(qint64 endMs)
{
    const report::ReportSettings where = report::reportSettings(m_settings);
    if (!where.afterProgram || (m_child && m_child->state() != QProcess::NotRunning))
        return;
    m_journal.flush();
    const QString program = panelProgram();
    if (m_journal.path().isEmpty() || program.isEmpty()) {
        tell(QStringLiteral("报告无法生成：%1").arg(program.isEmpty() ? QStringLiteral("找不到 duravel-panel")
                                                                     : QStringLiteral("没有运行记录")));
        return;
    }
    QDir().mkpath(where.folder);
    const QString stamp = QDateTime::fromMSecsSinceEpoch(m_startMs).toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss"));
    m_path = QDir(where.folder).filePath(report::reportFileName(stamp));
    m_child = std::make_unique<QProcess>();
    connect(m_child.get(), &QProcess::finished, this, &ProgramReport::ended);
    connect(m_child.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            tell(QStringLiteral("报告无法生成：%1").arg(m_child->errorString()));
    });
    tell(QStringLiteral("报告生成中…"));
    // Its path is known here; only a failure's line is read back.
    m_child->setStandardOutputFile(QProcess::nullDevice());
    m_child->start(program, {QStringLiteral("--report"), m_journal.path(), QStringLiteral("--output"), m_path,
                             QStringLiteral("--from"), journalTime(m_startMs), QStringLiteral("--to"), journalTime(endMs)});
}

void ProgramReport::ended()
{
    if (m_child->exitStatus() == QProcess::NormalExit && m_child->exitCode() == 0) {
        tell(QDir::toNativeSeparators(m_path));
        return;
    }
    // The child's one line, without its program's name.
    QString why = QString::fromLocal8Bit(m_child->readAllStandardError()).trimmed().section(QLatin1Char('\n'), 0, 0);
    why.remove(QStringLiteral("duravel-panel: "));
    tell(QStringLiteral("报告无法生成：%1").arg(why.isEmpty() ? m_child->errorString() : why));
}

void ProgramReport::tell(const QString& line)
{
    m_line = line;
    emit lineChanged(line);
}
