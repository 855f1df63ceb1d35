#pragma once

#include <QLabel>

class AlarmList;

// The status bar's alarm field: the newest alarm that is active or unacknowledged, on red, and
// how many there are; empty when there is none. A click asks for the alarm window.
class AlarmStatus : public QLabel {
    Q_OBJECT
public:
    explicit AlarmStatus(AlarmList& alarms, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    AlarmList& m_alarms;
};
