#pragma once

#include <memory>
#include <qcustomplot.h>

class HistoryModel;
class StepLabels;

// The history's chart, two panes on one time axis: pressure (current, and the set limit) above,
// flow (the set flow the pump confirmed, and a time program's planned flow with its steps as
// labelled spans) below, each scaled to its own data; the pump's runs, timed runs and the line's
// gaps as shaded spans. The wheel over a pane zooms time, over a value axis that axis alone;
// Ctrl + drag of a rectangle zooms, dragging pans.
class HistoryPlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit HistoryPlot(QWidget* parent = nullptr);
    ~HistoryPlot() override;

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
    void wheelEvent(QWheelEvent* event) override;

private:
    void fitValues(QCPRange keys);
    void addSpans(QCPAxisRect* rect, QCPAxis* keyAxis, bool inLegend);
    void placeProgramSteps();
    void chooseDragOrZoom(QMouseEvent* event);
    void rangeChanged();
    QCPAxis* spanAxis(QCPAxisRect* rect, double height);
    QCPGraph* addStepGraph(QCPAxis* keyAxis, QCPAxis* valueAxis, const QColor& colour, const QString& name);
    QCPGraph* addSpanGraph(QCPAxis* keyAxis, QCPAxis* valueAxis, const QColor& colour, const QString& name);
    QCPGraph* addAlarmGraph();

    const HistoryModel* m_model = nullptr;
    QSharedPointer<QCPAxisTickerDateTime> m_timeTicker;
    QCPAxisRect* m_flowRect;
    QCPAxis* m_timeAxis; // the flow pane's, which shows the times; the pressure pane's follows it
    QCPAxis* m_flowAxis;
    QCPGraph* m_pressure;
    QCPGraph* m_setPressure;
    QCPGraph* m_setFlow;
    QCPGraph* m_plannedFlow;
    // Each span in both panes.
    QList<QCPGraph*> m_pumpRunning;
    QList<QCPGraph*> m_pumpUnknown;
    QList<QCPGraph*> m_timedRun;
    QList<QCPGraph*> m_lineDown;
    QCPGraph* m_oddSteps;
    QCPGraph* m_evenSteps;
    std::unique_ptr<StepLabels> m_stepLabels;
    std::pair<size_t, double> m_stepsShown{0, 0.0}; // how many steps are drawn, and where the last ends
    QCPGraph* m_alarmMarks;
    bool m_placing = false;
};
