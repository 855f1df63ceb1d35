/*
 * Drives the pump simulator process and parses its log. start() launches it and reads its first
 * output line for the device name, stop() signals it and finish() waits for a clean exit, and the
 * destructor ends it if it is still running. Log lines hold three space-separated fields: time,
 * direction and frame.
 */
#include "support/pump_sim.h"

#include "events/frames.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTest>

#include <csignal>

PumpSim::~PumpSim()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // SIGTERM comes first so that the simulator can exit by itself; kill is used only if it has
    // not ended within the timeout.
    if (!m_process.waitForFinished(kTimeoutMs))
        m_process.kill();
    m_process.waitForFinished(kTimeoutMs);
}

QString PumpSim::start(const QStringList& args)
{
    m_process.start(testpaths::pumpSim(), args);
    if (!m_process.waitForStarted(kTimeoutMs)
        || !QTest::qWaitFor([&] { return m_process.canReadLine(); }, kTimeoutMs))
        return {};
    const QByteArray line = m_process.readLine().trimmed();
    // Any first line other than "device: " followed by a name gives an empty result, as does a
    // timeout while starting or reading.
    return line.startsWith("device: ") ? QString::fromLocal8Bit(line.mid(8)) : QString();
}

bool PumpSim::stop(int signal)
{
    ::kill(static_cast<pid_t>(m_process.processId()), signal);
    return finish();
}

bool PumpSim::finish()
{
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(kTimeoutMs);
    // True only for exit code 0 after a normal exit; a process ended by a signal counts as failed.
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QList<PumpSim::LogEntry> PumpSim::commandsReceived(const QString& path)
{
    QList<LogEntry> received;
    for (const LogEntry& entry : readLog(path))
        if (entry.direction == '<' && entry.frame != frames::kPoll)
            received << entry;
    return received;
}

QList<PumpSim::LogEntry> PumpSim::readLog(const QString& path)
{
    QList<LogEntry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
        // Lines of any other shape are skipped, so other output in the log does not become an
        // entry.
        if (fields.size() == 3 && (fields[1] == "<" || fields[1] == ">"))
            entries.append({fields[0].toDouble(), fields[1][0], fields[2]});
    }
    return entries;
}
