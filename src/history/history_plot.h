#pragma once

#include <qcustomplot.h>

class HistoryModel;

// The history's chart: pressure and the set values over clock time, the pump's runs, timed runs
// and the line's gaps as shaded spans. Zoomed by the wheel (over an axis: that axis alone) and
// Ctrl + drag of a rectangle, panned by dragging.
class HistoryPlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit HistoryPlot(QWidget* parent = nullptr);

    // Shows this model's series (shared, not copied) and their times in its local offset.
    void show(const HistoryModel& model);
    // The span of time in view, in seconds since the epoch.
    QCPRange keys() const;
    // Puts these times in view, the values fitted to what they hold.
    void showKeys(QCPRange keys);
    // The times from the first sample or event to the newest; nothing while there is none.
    std::optional<QCPRange> wholeRun() const;
    // The messages of the alarms marked under the point, one a line; empty where there is none.
    QString alarmTipAt(QPoint pos) const;

signals:
    // The operator zoomed or panned.
    void movedByOperator();

protected:
    bool event(QEvent* event) override;

private:
    void fitValues(QCPRange keys);
    void chooseDragOrZoom(QMouseEvent* event);
    void rangeChanged();
    QCPAxis* spanAxis(double height);
    QCPGraph* addStepGraph(QCPAxis* valueAxis, const QColor& colour, const QString& name);
    QCPGraph* addSpanGraph(QCPAxis* valueAxis, const QColor& colour, const QString& name);
    QCPGraph* addAlarmGraph();

    const HistoryModel* m_model = nullptr;
    QSharedPointer<QCPAxisTickerDateTime> m_timeTicker;
    QCPGraph* m_pressure;
    QCPGraph* m_setPressure;
    QCPGraph* m_setFlow;
    QCPGraph* m_pumpRunning;
    QCPGraph* m_timedRun;
    QCPGraph* m_lineDown;
    QCPGraph* m_alarmMarks;
    bool m_placing = false;
};
