#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

// A time program: steps carried out one after the other from a start, each setting the flow
// (at once, or along a straight line) and, when it gives one, the pressure limit.
namespace program {

inline constexpr double kMaxMinutes = 10'080; // a week
inline constexpr qsizetype kMaxSteps = 1'000;

enum class Mode {
    Step, // the flow is set at the step's start
    Ramp, // the flow goes in a straight line from the previous step's flow to this step's
};

struct Step {
    double minutes = 0;
    double flow = 0;                // ml/min
    std::optional<double> pressure; // MPa; nothing keeps the limit in force
    Mode mode = Mode::Step;

    bool operator==(const Step&) const = default;
};

// Checked steps (checkStep) and what they plan. Times are milliseconds of program time from its
// start; a ramp in the first step starts from the flow the caller gives (what the pump had).
class Program {
public:
    Program() = default;
    explicit Program(std::vector<Step> steps);

    const std::vector<Step>& steps() const { return m_steps; }
    qsizetype size() const { return qsizetype(m_steps.size()); }
    bool isEmpty() const { return m_steps.empty(); }
    const Step& step(qsizetype i) const { return m_steps[size_t(i)]; }

    // When step i starts; startMs(size()) is the end. From the sum of the minutes, so that long
    // programs keep whole minutes whole.
    qint64 startMs(qsizetype i) const { return m_startMs[size_t(i)]; }
    qint64 totalMs() const { return m_startMs.back(); }
    // The step in force at t: the last one from its end on.
    qsizetype stepAt(qint64 t) const;

    // The flow in force just before step i starts.
    double flowBefore(qsizetype i, double startFlow) const;
    // The planned flow at t, inside step i (clamped to it).
    double flowIn(qsizetype i, qint64 t, double startFlow) const;
    double flowAt(qint64 t, double startFlow) const { return flowIn(stepAt(t), t, startFlow); }
    // The first millisecond from `from` within step i at which its flow, in the "00.0" pattern,
    // differs from `written`; the step's end when it does not.
    qint64 nextFlowChangeMs(qsizetype i, qint64 from, const QString& written, double startFlow) const;
    // The last limit given up to step i; nothing when none was.
    std::optional<double> pressureIn(qsizetype i) const;
    // ml: the integral of the planned flow.
    double plannedVolume(double startFlow) const;

    bool operator==(const Program& other) const { return m_steps == other.m_steps; }

private:
    std::vector<Step> m_steps;
    std::vector<qint64> m_startMs{0};
};

} // namespace program
