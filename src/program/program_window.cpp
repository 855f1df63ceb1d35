/*
 * Lets the operator build a program in the step table, read it from or write it to a .csv file,
 * and hand it to the runner, then follows the run along two paths. The runner's stateChanged sets
 * which buttons and whether the table may be used, and starts or stops a 500 ms timer that redraws
 * progress. Its happened events record when the run started or ended and how. A program started by
 * a remote command is copied into the table and named after its starter in the title until the
 * operator opens, saves, starts or edits. m_starting tells the Start event of this window's own
 * start apart from a remote one.
 */
#include "program/program_window.h"

#include "events/program_file.h"
#include "events/pumped_volume.h"
#include "platform/dialogs.h"
#include "program/program_preview.h"
#include "program/program_runner.h"
#include "events/program_texts.h"
#include "program/run_exclusion.h"
#include "program/step_table.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kProgressEveryMs = 500;

QString fileFilter()
{
    return QStringLiteral("程序文件 (*.csv)");
}

// h:mm:ss, a second begun counting as whole: what is left never reads 0 before the end.
QString durationText(qint64 ms)
{
    // Negative values clamp to 0. For example, 1 ms gives (1 + 999) / 1000 = 1 s, which reads
    // "0:00:01", and 3 723 000 ms gives 3723 s, which reads "1:02:03".
    const qint64 seconds = (std::max<qint64>(0, ms) + 999) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString volumeText(double ml)
{
    // One decimal place, so 12.345 ml reads "12.3".
    return QString::number(ml, 'f', 1);
}

} // namespace

// Builds the widgets, lays them out, and wires the buttons to this window or straight to the
// runner, in that order. It then brings the window up to date with a runner that may already be
// going.
ProgramWindow::ProgramWindow(ProgramRunner& runner, const PumpedVolume& volume, Dialogs& dialogs,
                             const RunExclusion& exclusion, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_runner(runner)
    , m_volume(volume)
    , m_dialogs(dialogs)
    , m_exclusion(exclusion)
    , m_folder(QDir::homePath())
{
    setObjectName(QStringLiteral("programWindow"));
    resize(960, 600);

    m_new = addButton(QStringLiteral("programNew"), QStringLiteral("新建"));
    m_open = addButton(QStringLiteral("programOpen"), QStringLiteral("打开…"));
    m_save = addButton(QStringLiteral("programSave"), QStringLiteral("保存…"));
    m_start = addButton(QStringLiteral("programStart"), QStringLiteral("开始"));
    m_pause = addButton(QStringLiteral("programPause"), QStringLiteral("暂停"));
    m_continue = addButton(QStringLiteral("programContinue"), QStringLiteral("继续"));
    m_stop = addButton(QStringLiteral("programStop"), QStringLiteral("停止"));
    m_keepRunning = new QCheckBox(QStringLiteral("结束后保持运行"), this);
    m_keepRunning->setObjectName(QStringLiteral("keepRunning"));

    m_table = new StepTable(this);
    m_preview = new ProgramPreview(this);
    m_hint = new QLabel(QStringLiteral("插入一步：Insert 键；删除所选步骤：Delete 键；也可在表格中按右键"), this);
    m_hint->setObjectName(QStringLiteral("programTableHint"));
    m_hint->setStyleSheet(QStringLiteral("color: rgb(90, 90, 90)"));
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("programTableProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0)"));
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("programTotals"));
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("programProgress"));
    m_report = new QLabel(this);
    m_report->setObjectName(QStringLiteral("programReport"));
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* commands = new QHBoxLayout;
    for (QPushButton* button : {m_new, m_open, m_save})
        commands->addWidget(button);
    commands->addSpacing(24);
    for (QPushButton* button : {m_start, m_pause, m_continue, m_stop})
        commands->addWidget(button);
    commands->addSpacing(24);
    commands->addWidget(m_keepRunning);
    commands->addStretch();
    auto* split = new QSplitter(this);
    split->addWidget(m_table);
    split->addWidget(m_preview);
    split->setStretchFactor(1, 1);
    // The table wide enough for its headers whole; the preview takes the rest.
    m_table->setMinimumWidth(m_table->horizontalHeader()->length() + m_table->verticalHeader()->sizeHint().width()
                             + 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(split, 1);
    layout->addWidget(m_hint);
    layout->addWidget(m_problem);
    layout->addWidget(m_totals);
    layout->addWidget(m_progress);
    layout->addWidget(m_report);

    connect(m_new, &QPushButton::clicked, this, &ProgramWindow::newProgram);
    connect(m_open, &QPushButton::clicked, this, &ProgramWindow::open);
    connect(m_save, &QPushButton::clicked, this, &ProgramWindow::save);
    connect(m_start, &QPushButton::clicked, this, &ProgramWindow::start);
    connect(m_pause, &QPushButton::clicked, &m_runner, &ProgramRunner::pause);
    connect(m_continue, &QPushButton::clicked, &m_runner, &ProgramRunner::resume);
    connect(m_stop, &QPushButton::clicked, &m_runner, [this] { m_runner.stop(); });
    connect(m_keepRunning, &QCheckBox::toggled, &m_runner, &ProgramRunner::setKeepRunning);
    connect(m_table, &StepTable::edited, this, &ProgramWindow::tableEdited);
    connect(&m_runner, &ProgramRunner::stateChanged, this, &ProgramWindow::runnerChanged);
    connect(&m_runner, &ProgramRunner::happened, this, &ProgramWindow::runnerHappened);
    connect(&m_progressTimer, &QTimer::timeout, this, &ProgramWindow::showProgress);
    // The timer is only set up here. runnerChanged starts it while a program is under way and
    // stops it when the runner is idle.
    m_progressTimer.setInterval(kProgressEveryMs);

    // The runner takes the checkbox's initial state, so the two agree before the operator touches
    // either.
    m_runner.setKeepRunning(m_keepRunning->isChecked());
    // A program already running when the window is made was not started from it. It is adopted
    // before showPlan so that the plan drawn is the running one.
    if (m_runner.isRunning())
        showStartedElsewhere();
    showPlan();
    // Sets the buttons and the progress line for the runner's present state.
    runnerChanged();
}

void ProgramWindow::present()
{
    if (!m_runner.isRunning())
        showPlan(); // a first ramp starts from the flow the pump has now
    show();
    raise();
    activateWindow();
}

bool ProgramWindow::openFile(const QString& path)
{
    const std::variant<program::Program, program::FileRefusal> read = program::readProgramFile(path);
    if (const auto* refusal = std::get_if<program::FileRefusal>(&read)) {
        m_dialogs.message(refusal->line == 0 ? program::texts::fileUnreadable(refusal->reason)
                                             : program::texts::fileLine(refusal->line, refusal->reason),
                          program::texts::title());
        return false;
    }
    m_table->showProgram(std::get<program::Program>(read));
    m_path = path;
    m_edited = false;
    m_startedElsewhere.clear();
    m_folder = QFileInfo(path).absolutePath();
    showPlan();
    return true;
}

void ProgramWindow::newProgram()
{
    m_table->clearSteps();
    m_path.clear();
    m_edited = false;
    m_startedElsewhere.clear();
    showPlan();
}

void ProgramWindow::open()
{
    // A cancelled dialog yields nothing and leaves everything as it was. openFile's result is
    // dropped because it has already told the operator about any refusal.
    if (const std::optional<QString> path = m_dialogs.openFileName(QStringLiteral("打开程序"), m_folder, fileFilter()))
        openFile(*path);
}

void ProgramWindow::save()
{
    // An invalid table is reported by checkedProgram, and nothing is saved.
    const std::optional<program::Program> program = checkedProgram();
    if (!program)
        return;
    // With no file yet, the dialog proposes 程序.csv in the last folder. Otherwise it proposes the
    // file last opened or saved.
    const QString suggested = m_path.isEmpty() ? QDir(m_folder).filePath(QStringLiteral("程序.csv")) : m_path;
    std::optional<QString> path = m_dialogs.saveFileName(QStringLiteral("保存程序"), suggested, fileFilter());
    if (!path)
        return;
    // Only a name with no suffix at all gets ".csv" added. A name with another suffix is kept as
    // typed.
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".csv");
    // A reason is returned only when the write failed. In that case the path, the edited flag and
    // the title stay as they were.
    if (const std::optional<QString> reason = program::writeProgramFile(*path, *program)) {
        m_dialogs.message(program::texts::fileUnwritable(*reason), program::texts::title());
        return;
    }
    m_path = *path;
    m_edited = false;
    m_startedElsewhere.clear();
    m_folder = QFileInfo(*path).absolutePath();
    // Only the title changes, because the table's program is the same.
    showTitle();
}

void ProgramWindow::start()
{
    if (m_runner.isRunning())
        return;
    // While exclusion refuses, the operator is shown its reason and nothing starts.
    if (const std::optional<QString> refusal = m_exclusion.refusesProgram()) {
        m_dialogs.message(*refusal, program::texts::title());
        return;
    }
    if (const std::optional<program::Program> program = checkedProgram()) {
        // Started here, the program is the operator's: a remote one's table becomes unsaved.
        m_startedElsewhere.clear();
        // Raised only for the duration of start, so that a Start event delivered during that call
        // is not taken for a remote one and does not overwrite the table.
        m_starting = true;
        m_runner.start(*program, programName());
        m_starting = false;
        showTitle();
    }
}

void ProgramWindow::tableEdited()
{
    // Any edit makes the table unsaved and drops a remote starter's name from the title.
    m_edited = true;
    m_startedElsewhere.clear();
    showPlan();
}

void ProgramWindow::runnerChanged()
{
    using State = ProgramRunner::State;
    const State state = m_runner.state();
    // Finished counts as idle, so files and the table are usable again once a program ends. Pause
    // is offered only while Running or Held, Continue whenever the runner says it can resume, and
    // Stop at any time it is not idle.
    const bool idle = state == State::Idle || state == State::Finished;
    for (QPushButton* button : {m_new, m_open, m_save, m_start})
        button->setEnabled(idle);
    m_pause->setEnabled(state == State::Running || state == State::Held);
    m_continue->setEnabled(m_runner.canResume());
    m_stop->setEnabled(!idle);
    m_table->setEditable(idle);
    if (idle)
        m_progressTimer.stop();
    else if (!m_progressTimer.isActive())
        m_progressTimer.start();
    // Called on every state change so that the final text appears at once, not at the next tick.
    showProgress();
}

void ProgramWindow::runnerHappened(const program::Event& event)
{
    if (event.change == program::Change::Start) {
        // A new run forgets the last one's end, so the progress line no longer reports it.
        m_endedAtMs.reset();
        if (!m_starting)
            showStartedElsewhere();
        // Redrawn because the totals and the preview use the runner's startFlow, which belongs to
        // the run just started.
        showPlan();
    } else if (event.change == program::Change::Stop || event.change == program::Change::Finished) {
        // The end time and the way the run ended feed the idle text in showProgress.
        m_endedAtMs = event.atMs;
        m_stopped = event.change == program::Change::Stop;
    }
}

void ProgramWindow::showStartedElsewhere()
{
    // A remote command's program: the table, its totals and the title show what runs and who
    // started it.
    m_table->showProgram(m_runner.program());
    // The table no longer matches m_path, so the program counts as unsaved once the starter's name
    // is cleared.
    m_edited = true;
    m_startedElsewhere = m_runner.name();
}

void ProgramWindow::showPlan()
{
    const std::variant<program::Program, StepTable::RowProblem> plan = m_table->program();
    if (const auto* problem = std::get_if<StepTable::RowProblem>(&plan)) {
        // Row 0 means no particular row is at fault, so the problem line stays blank rather than
        // repeating the reason.
        const bool empty = problem->row == 0;
        m_problem->setText(empty ? QString() : program::texts::tableRow(problem->row, problem->reason));
        m_totals->setText(QStringLiteral("总时长 —　计划体积 —"));
        m_preview->clearProgram();
        showTitle();
        return;
    }
    const program::Program& program = std::get<program::Program>(plan);
    // A first ramp starts from this flow, so both the planned volume and the preview depend on it.
    const double startFlow = m_runner.startFlow();
    m_problem->clear();
    m_totals->setText(QStringLiteral("共 %1 步　总时长 %2　计划体积 %3 ml")
                          .arg(program.size())
                          .arg(durationText(program.totalMs()), volumeText(program.plannedVolume(startFlow))));
    m_preview->showProgram(program, startFlow);
    showTitle();
}

void ProgramWindow::showTitle()
{
    // While set, the starter's name takes the place of the file name.
    setWindowTitle(program::texts::windowTitle(m_startedElsewhere.isEmpty() ? programName() : m_startedElsewhere));
}

void ProgramWindow::showProgress()
{
    using State = ProgramRunner::State;
    const State state = m_runner.state();
    // With no run going, the step markers are cleared and the line tells how the last run ended
    // and what it pumped from its start to its end. It stays empty when no run has ended since the
    // last Start or since the window was made.
    if (state == State::Idle || state == State::Finished) {
        m_preview->setNow(std::nullopt);
        m_preview->showRunningStep(std::nullopt);
        m_table->showRunningStep(std::nullopt);
        const QString ended = m_stopped ? QStringLiteral("程序已停止") : QStringLiteral("程序已结束");
        m_progress->setText(m_endedAtMs ? QStringLiteral("%1　已泵出 %2 ml")
                                              .arg(ended, volumeText(m_volume.millilitres(m_runner.startedAtMs(), *m_endedAtMs)))
                                        : QString());
        return;
    }
    // A Paused or Held state adds its word after the counts, and Running adds nothing.
    const QString suffix = state == State::Paused ? QStringLiteral("　已暂停")
        : state == State::Held                    ? QStringLiteral("　保持中")
                                                  : QString();
    // The step is shown from 1, so step index 0 of a 3-step program reads "第 1/3 步". The volume
    // counts from the run's start to now.
    m_progress->setText(QStringLiteral("第 %1/%2 步　本步剩余 %3　程序剩余 %4　已泵出 %5 ml")
                            .arg(m_runner.stepIndex() + 1)
                            .arg(m_runner.program().size())
                            .arg(durationText(m_runner.msLeftInStep()), durationText(m_runner.msLeftInProgram()),
                                 volumeText(m_volume.millilitres(m_runner.startedAtMs(), m_runner.epochNowMs())))
                        + suffix);
    m_preview->setNow(m_runner.elapsedMs());
    m_preview->showRunningStep(m_runner.stepIndex());
    m_table->showRunningStep(int(m_runner.stepIndex()));
}

std::optional<program::Program> ProgramWindow::checkedProgram()
{
    std::variant<program::Program, StepTable::RowProblem> plan = m_table->program();
    if (const auto* problem = std::get_if<StepTable::RowProblem>(&plan)) {
        // Row 0 shows the reason on its own, and any other row is named with it.
        m_dialogs.message(problem->row == 0 ? problem->reason : program::texts::tableRow(problem->row, problem->reason),
                          program::texts::title());
        return std::nullopt;
    }
    return std::get<program::Program>(std::move(plan));
}

QString ProgramWindow::programName() const
{
    return m_path.isEmpty() || m_edited ? program::texts::unsaved() : QFileInfo(m_path).fileName();
}

QPushButton* ProgramWindow::addButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    return button;
}

void ProgramWindow::showReportLine(const QString& line)
{
    // Replaces whatever line was shown before.
    m_report->setText(line);
}
