#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <memory>

class JournalWriter;
class ProgramRunner;
class SettingsFile;
namespace program {
struct Event;
}

// The run report made by itself when a program ends (finished or stopped), into [report] folder
// unless [report] after_program is false: by a child panel (--report), once the journal is on
// disk, so that the window never waits for it. What became of it is the program window's line.
class ProgramReport : public QObject {
    Q_OBJECT
public:
    ProgramReport(ProgramRunner& runner, JournalWriter& journal, SettingsFile& settings, QObject* parent = nullptr);
    ~ProgramReport() override;

    // "报告生成中…", the report's path, or why it could not be made; empty before the first.
    QString line() const { return m_line; }

signals:
    void lineChanged(const QString& line);

private:
    void happened(const program::Event& event);
    void make(qint64 endMs);
    void ended();
    void tell(const QString& line);

    JournalWriter& m_journal;
    SettingsFile& m_settings;
    qint64 m_startMs = 0;
    std::unique_ptr<QProcess> m_child;
    QString m_path;
    QString m_line;
};
