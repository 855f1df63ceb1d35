/*
 * Shows a program as rows of cells and reads it back. showProgram fills the rows with signals
 * blocked. Each operator edit goes through cellEdited, which marks the cell, sets a default mode
 * and keeps a blank row last. program() checks the non-blank rows into steps. cellProblem's rules
 * run twice: in the editor while text is typed, and on the cell once it is committed.
 */
#include "program/step_table.h"

#include "events/program_file.h"
#include "events/step_check.h"
#include "events/program_texts.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <set>

namespace {

// The same colour as the line editor's stylesheet while typing, so a wrong cell keeps its look
// once it is committed.
const QColor kWrongCell(255, 200, 200);
const QColor kRunningRow(190, 235, 195);

QString stepModeText()
{
    return StepTable::modeText(program::Mode::Step);
}

template <typename T>
std::optional<QString> reasonOf(const program::Checked<T>& checked)
{
    if (const auto* problem = std::get_if<program::Problem>(&checked))
        return problem->reason;
    return std::nullopt;
}

// Why a cell's text is wrong, on its own; a blank cell is not judged until the row is.
std::optional<QString> cellProblem(int column, const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    switch (column) {
    case StepTable::Minutes:
        return reasonOf(program::minutesFrom(text));
    case StepTable::Flow:
        return reasonOf(program::flowFrom(text));
    case StepTable::Pressure:
        return reasonOf(program::pressureFrom(text));
    default:
        return std::nullopt;
    }
}

// Number cells turn red while the text typed is wrong, before it is committed; the mode is
// chosen from its two names.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == StepTable::Mode) {
            auto* modes = new QComboBox(parent);
            modes->addItems({StepTable::modeText(program::Mode::Step), StepTable::modeText(program::Mode::Ramp)});
            return modes;
        }
        // Columns other than the mode get the default editor. When that editor is a line edit,
        // each keystroke is checked against this column's rule. textEdited fires only for typing,
        // so an editor opened on wrong text starts unmarked.
        auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (editor) {
            const int column = index.column();
            QObject::connect(editor, &QLineEdit::textEdited, editor, [editor, column](const QString& text) {
                const std::optional<QString> problem = cellProblem(column, text);
                editor->setStyleSheet(problem ? QStringLiteral("background: rgb(255, 200, 200)") : QString());
                editor->setToolTip(problem.value_or(QString()));
            });
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* modes = qobject_cast<QComboBox*>(editor)) {
            const int at = modes->findText(index.data().toString());
            // A text that is not one of the two names, such as an empty mode cell, opens on the
            // first name, the step mode.
            modes->setCurrentIndex(at < 0 ? 0 : at);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* modes = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, modes->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

StepTable::StepTable(QWidget* parent)
    : QTableWidget(0, ColumnCount, parent)
{
    setObjectName(QStringLiteral("programTable"));
    setHorizontalHeaderLabels({QStringLiteral("时长(分)"), QStringLiteral("流量(ml/min)"),
                               QStringLiteral("压力上限(MPa)"), QStringLiteral("方式")});
    // Each header whole: the columns start as wide as their captions (wider than any good value),
    // the last takes what is left; a pasted long text does not widen them.
    horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);

    auto* insert = new QAction(QStringLiteral("插入一步"), this);
    insert->setObjectName(QStringLiteral("programInsertStep"));
    insert->setShortcut(QKeySequence(Qt::Key_Insert));
    // Insert and Delete act only while the table itself has focus, not in the window's other
    // fields.
    insert->setShortcutContext(Qt::WidgetShortcut);
    auto* remove = new QAction(QStringLiteral("删除步骤"), this);
    remove->setObjectName(QStringLiteral("programDeleteSteps"));
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    m_actions = {insert, remove};
    addActions(m_actions);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(insert, &QAction::triggered, this, &StepTable::insertStep);
    connect(remove, &QAction::triggered, this, &StepTable::deleteSteps);

    // Connected before clearSteps; its signals are blocked, so the first fill never counts as an
    // edit.
    connect(this, &QTableWidget::itemChanged, this, &StepTable::cellEdited);
    clearSteps();
}

QString StepTable::modeText(program::Mode mode)
{
    return mode == program::Mode::Ramp ? QStringLiteral("斜坡") : QStringLiteral("阶跃");
}

void StepTable::showProgram(const program::Program& program)
{
    // Signals are blocked, so filling the rows raises neither cellEdited nor edited. m_running is
    // reset because every row is rebuilt unshaded.
    const QSignalBlocker quiet(this);
    setUpdatesEnabled(false);
    m_running.reset();
    setRowCount(0);
    // One row more than the program has steps: 3 steps fill rows 0 to 2 and leave row 3 blank.
    setRowCount(int(program.size()) + 1);
    for (int row = 0; row < int(program.size()); ++row) {
        const program::Step& step = program.step(row);
        fillRow(row, {program::numberText(step.minutes), program::numberText(step.flow),
                      step.pressure ? program::numberText(*step.pressure) : QString(), modeText(step.mode)});
    }
    fillRow(int(program.size()), {});
    setUpdatesEnabled(true);
}

void StepTable::clearSteps()
{
    showProgram(program::Program());
}

std::variant<program::Program, StepTable::RowProblem> StepTable::program() const
{
    std::vector<program::Step> steps;
    // Problem rows count from 1 and include blank rows, so they match the screen: a bad third row
    // after a blank second row is reported as row 3.
    for (int row = 0; row < rowCount(); ++row) {
        if (isBlankRow(row))
            continue;
        // This is checked before each non-blank row is read. Exactly kMaxSteps steps pass, and the
        // row holding one step more is the one named.
        if (qsizetype(steps.size()) == program::kMaxSteps)
            return RowProblem{row + 1, QStringLiteral("步数超过 %1").arg(program::kMaxSteps)};
        // The shown name is turned into the word stepFrom takes. Anything but the ramp name,
        // including an empty mode cell, reads as step.
        const QString mode = text(row, Mode) == modeText(program::Mode::Ramp) ? QStringLiteral("ramp")
                                                                              : QStringLiteral("step");
        program::Checked<program::Step> step
            = program::stepFrom(text(row, Minutes), text(row, Flow), text(row, Pressure), mode);
        if (const auto* problem = std::get_if<program::Problem>(&step))
            return RowProblem{row + 1, problem->reason};
        steps.push_back(std::get<program::Step>(step));
    }
    // When every row is blank, for example only the trailing blank row remains, the table as a
    // whole is refused.
    if (steps.empty())
        return RowProblem{0, program::texts::noSteps()};
    return program::Program(std::move(steps));
}

void StepTable::setEditable(bool editable)
{
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    for (QAction* action : std::as_const(m_actions))
        action->setEnabled(editable);
}

void StepTable::showRunningStep(std::optional<int> row)
{
    // The same row again: nothing to repaint, and the view is not scrolled back to it.
    if (row == m_running)
        return;
    const QSignalBlocker quiet(this);
    // One loop unshades the old row and shades the new one. A row past the end, for example after
    // rows were deleted, is skipped.
    for (const std::optional<int>& shaded : {m_running, row}) {
        if (!shaded || *shaded >= rowCount())
            continue;
        for (int column = 0; column < ColumnCount; ++column)
            if (QTableWidgetItem* cell = item(*shaded, column))
                cell->setBackground(shaded == row ? QBrush(kRunningRow) : QBrush());
    }
    m_running = row;
    if (row && *row < rowCount())
        scrollToItem(item(*row, Minutes));
}

void StepTable::cellEdited(QTableWidgetItem* item)
{
    {
        // Signals are blocked, so the changes made here (background, tooltip, mode text, a new
        // blank row) do not come back into this slot through itemChanged.
        const QSignalBlocker quiet(this);
        markCell(item);
        // A row that gets its first value is a step, by default set at once.
        if (!isBlankRow(item->row()) && text(item->row(), Mode).isEmpty())
            this->item(item->row(), Mode)->setText(stepModeText());
        // When this edit filled the last blank row, a new blank row is added after it.
        keepBlankRowAtEnd();
    }
    emit edited();
}

void StepTable::markCell(QTableWidgetItem* item)
{
    const std::optional<QString> problem = cellProblem(item->column(), item->text());
    item->setBackground(problem ? QBrush(kWrongCell) : QBrush());
    item->setToolTip(problem.value_or(QString()));
}

void StepTable::keepBlankRowAtEnd()
{
    // rowCount() is 0 after deleteSteps has removed every row; the blank row is then the only row.
    if (rowCount() == 0 || !isBlankRow(rowCount() - 1)) {
        insertRow(rowCount());
        fillRow(rowCount() - 1, {});
    }
}

void StepTable::insertStep()
{
    // With no current cell, the step goes before the trailing blank row. Otherwise it goes above
    // the current row, which moves down by one.
    const int row = currentRow() < 0 ? rowCount() - 1 : currentRow();
    {
        const QSignalBlocker quiet(this);
        insertRow(row);
        fillRow(row, {});
    }
    setCurrentCell(row, Minutes);
}

void StepTable::deleteSteps()
{
    // A set holds each row once, in ascending order, however many of its cells are selected.
    std::set<int> rows;
    for (const QTableWidgetItem* item : selectedItems())
        rows.insert(item->row());
    if (rows.empty())
        return;
    {
        const QSignalBlocker quiet(this);
        // Rows are removed from the highest down, so a removal never shifts the rows still to go:
        // rows 1 and 3 go as 3, then 1.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            removeRow(*row);
        keepBlankRowAtEnd();
    }
    emit edited();
}

bool StepTable::isBlankRow(int row) const
{
    // The mode cell is not looked at: a row with only a mode is still blank and is no step.
    return text(row, Minutes).trimmed().isEmpty() && text(row, Flow).trimmed().isEmpty()
        && text(row, Pressure).trimmed().isEmpty();
}

QString StepTable::text(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

// Every column gets a new item. Columns beyond the texts given, or all of them for an empty list,
// stay empty.
void StepTable::fillRow(int row, const QStringList& texts)
{
    for (int column = 0; column < ColumnCount; ++column)
        setItem(row, column, new QTableWidgetItem(column < texts.size() ? texts[column] : QString()));
}
