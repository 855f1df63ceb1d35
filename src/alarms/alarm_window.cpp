/*
 * Shows every alarm from AlarmList::all in a four-column read-only table, rebuilt by refill each
 * time the list signals changed. Each row's Time cell holds the alarm's id under Qt::UserRole.
 * selectedIds reads these ids back from the selected rows. The two acknowledge methods pass either
 * those ids or everything to the list, stamped with the injected clock's time, and whatever the
 * list then reports as changed reaches the table through refill.
 */
#include "alarms/alarm_window.h"

#include "alarms/alarm_list.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { Time, Message, State, Acknowledged, ColumnCount };

// The flags leave out ItemIsEditable, so the operator can select rows but not change their text.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// The milliseconds since the epoch are shown in the machine's local time zone.
QString localTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// The Qt::Window flag makes this a separate top-level window even though it has a parent.
AlarmWindow::AlarmWindow(AlarmList& alarms, Clock clock, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_alarms(alarms)
    , m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("alarms"));
    setWindowTitle(QStringLiteral("报警"));
    resize(640, 360);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("alarmTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("报警"), QStringLiteral("状态"),
                                        QStringLiteral("确认")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(Message, QHeaderView::Stretch);

    auto* ackSelected = new QPushButton(QStringLiteral("确认"), this);
    ackSelected->setObjectName(QStringLiteral("ackSelected"));
    auto* ackAll = new QPushButton(QStringLiteral("全部确认"), this);
    ackAll->setObjectName(QStringLiteral("ackAll"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ackSelected);
    buttons->addWidget(ackAll);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    connect(ackSelected, &QPushButton::clicked, this, &AlarmWindow::acknowledgeSelected);
    connect(ackAll, &QPushButton::clicked, this, &AlarmWindow::acknowledgeAll);
    connect(&m_alarms, &AlarmList::changed, this, &AlarmWindow::refill);
    refill();
}

// show alone does not bring an already open window forward; raise and activateWindow put it in
// front and give it focus.
void AlarmWindow::present()
{
    show();
    raise();
    activateWindow();
}

void AlarmWindow::acknowledgeSelected()
{
    m_alarms.acknowledge(selectedIds(), m_clock());
}

void AlarmWindow::acknowledgeAll()
{
    m_alarms.acknowledgeAll(m_clock());
}

// selectedRows(Time) yields one index per fully selected row, taken in the Time column where
// refill stores the id. The order follows the selection, not the table.
QList<int> AlarmWindow::selectedIds() const
{
    QList<int> ids;
    for (const QModelIndex& row : m_table->selectionModel()->selectedRows(Time))
        ids.append(row.data(Qt::UserRole).toInt());
    return ids;
}

void AlarmWindow::refill()
{
    // Alarms are few and change seldom: the table is made again, the operator's selection kept.
    const QList<int> selected = selectedIds();
    const QSet<int> keep(selected.begin(), selected.end());
    const QList<Alarm> alarms = m_alarms.all();
    m_table->clearSelection();
    // Existing rows are reused, and every cell is replaced by setItem, which deletes the item it
    // replaces.
    m_table->setRowCount(int(alarms.size()));
    for (int row = 0; row < alarms.size(); ++row) {
        const Alarm& alarm = alarms[row];
        QTableWidgetItem* time = cell(localTime(alarm.raisedAtMs));
        time->setData(Qt::UserRole, alarm.id);
        m_table->setItem(row, Time, time);
        m_table->setItem(row, Message, cell(alarm.message));
        m_table->setItem(row, State, cell(alarm.active ? QStringLiteral("活动") : QStringLiteral("已清除")));
        m_table->setItem(row, Acknowledged, cell(alarm.acknowledged ? QStringLiteral("已确认") : QStringLiteral("未确认")));
        // Selecting with Rows marks the whole row, as a click would.
        if (keep.contains(alarm.id))
            m_table->selectionModel()->select(m_table->model()->index(row, Time),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Sized after the rows are filled, so the widest time text fits.
    m_table->resizeColumnToContents(Time);
}
