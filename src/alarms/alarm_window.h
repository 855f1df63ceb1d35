#pragma once

#include <QWidget>
#include <functional>

class AlarmList;
class QTableWidget;

// The alarm window ("报警"): every alarm since start, newest first, kept up to date; the operator
// acknowledges the selected ones or all. Modeless; its owner makes it once.
class AlarmWindow : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;

    // clock: now in milliseconds since the epoch, the time of an acknowledgement.
    AlarmWindow(AlarmList& alarms, Clock clock, QWidget* parent = nullptr);

    // Shown, raised and activated: the one window, however often it is chosen.
    void present();

    // The operator's commands, as the buttons run them.
    void acknowledgeSelected();
    void acknowledgeAll();

private:
    void refill();
    QList<int> selectedIds() const;

    AlarmList& m_alarms;
    Clock m_clock;
    QTableWidget* m_table;
};
