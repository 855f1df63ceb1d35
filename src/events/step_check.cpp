/*
 * Checks a step's fields: one range check for each field serves both a whole Step (checkStep) and
 * a field's text, which is read as a number first and ranged after. stepFrom reads minutes, flow,
 * pressure limit and mode in that order and stops at the first problem, so a single reason comes
 * back. Reasons name the field and repeat its text cut short.
 */
#include "events/step_check.h"

#include "events/setpoint_limits.h"
#include "platform/echo.h"
#include "platform/text_rules.h"


namespace program {

namespace {

QString limitText(double limit)
{
    // The shortest default form: 10080, 50 and 2 read as written.
    return QString::number(limit);
}

std::optional<Problem> minutesProblem(double minutes)
{
    // Written as the accepted range negated, so a NaN fails too; 0 and 10080.5 are refused, 10080
    // taken.
    if (!(minutes > 0 && minutes <= kMaxMinutes))
        return Problem{QStringLiteral("时长应大于 0 且不超过 %1 分钟").arg(limitText(kMaxMinutes))};
    // A shorter step would have the runner send its frames faster than the pump reads them.
    if (minutes * 60 < 1)
        return Problem{QStringLiteral("时长至少 1 秒")};
    return std::nullopt;
}

std::optional<Problem> flowProblem(double flow)
{
    // Both limits are taken, 0 and 50; a NaN fails both comparisons and is refused.
    if (flow >= 0 && flow <= limits::kFlow)
        return std::nullopt;
    return Problem{QStringLiteral("流量应在 0 到 %1 ml/min 之间").arg(limitText(limits::kFlow))};
}

std::optional<Problem> pressureProblem(double pressure)
{
    if (pressure >= 0 && pressure <= limits::kPressure)
        return std::nullopt;
    return Problem{QStringLiteral("压力上限应在 0 到 %1 MPa 之间").arg(limitText(limits::kPressure))};
}

// The text as a number, or why not: missing, or not a number by the panel's rules.
Checked<double> numberFrom(QStringView text, const QString& field)
{
    // Blank or only spaces reads as missing before any number parsing, so the reason differs from
    // a bad number.
    if (text.trimmed().isEmpty())
        return Problem{QStringLiteral("缺少%1").arg(field)};
    if (const std::optional<double> value = textrules::toNumber(text))
        return *value;
    return Problem{QStringLiteral("%1不是数字：%2").arg(field, echo::shown(text))};
}

template <typename Check>
Checked<double> rangedNumberFrom(QStringView text, const QString& field, Check check)
{
    // A text that is not a number keeps its own problem; the range is checked only on a number.
    Checked<double> number = numberFrom(text, field);
    if (const double* value = std::get_if<double>(&number)) {
        if (std::optional<Problem> problem = check(*value))
            return *problem;
    }
    return number;
}

} // namespace

std::optional<Problem> checkStep(const Step& step)
{
    if (auto problem = minutesProblem(step.minutes))
        return problem;
    if (auto problem = flowProblem(step.flow))
        return problem;
    // Last check: the pressure's problem, or nothing, is the answer; no limit means nothing to
    // check.
    if (step.pressure)
        return pressureProblem(*step.pressure);
    return std::nullopt;
}

Checked<double> minutesFrom(QStringView text)
{
    return rangedNumberFrom(text, QStringLiteral("时长"), minutesProblem);
}

Checked<double> flowFrom(QStringView text)
{
    return rangedNumberFrom(text, QStringLiteral("流量"), flowProblem);
}

Checked<std::optional<double>> pressureFrom(QStringView text)
{
    // Blank is a valid absence here, not a missing field as for minutes and flow.
    if (text.trimmed().isEmpty())
        return std::optional<double>();
    Checked<double> pressure = rangedNumberFrom(text, QStringLiteral("压力上限"), pressureProblem);
    if (const Problem* problem = std::get_if<Problem>(&pressure))
        return *problem;
    return std::optional<double>(std::get<double>(pressure));
}

Checked<Mode> modeFrom(QStringView text)
{
    const QStringView mode = text.trimmed();
    // Exact, lowercase, after trimming: "Ramp" is refused.
    if (mode == u"step")
        return Mode::Step;
    if (mode == u"ramp")
        return Mode::Ramp;
    if (mode.isEmpty())
        return Problem{QStringLiteral("缺少方式（step 或 ramp）")};
    // The text echoed is the one as given, spaces included.
    return Problem{QStringLiteral("方式应为 step 或 ramp：%1").arg(echo::shown(text))};
}

Checked<Step> stepFrom(QStringView minutes, QStringView flow, QStringView pressure, QStringView mode)
{
    Step step;
    // The order decides the reason: "0,99,,x" reports the minutes, though flow and mode are wrong
    // too.
    Checked<double> minutesValue = minutesFrom(minutes);
    if (const Problem* problem = std::get_if<Problem>(&minutesValue))
        return *problem;
    step.minutes = std::get<double>(minutesValue);
    Checked<double> flowValue = flowFrom(flow);
    if (const Problem* problem = std::get_if<Problem>(&flowValue))
        return *problem;
    step.flow = std::get<double>(flowValue);
    Checked<std::optional<double>> pressureValue = pressureFrom(pressure);
    if (const Problem* problem = std::get_if<Problem>(&pressureValue))
        return *problem;
    step.pressure = std::get<std::optional<double>>(pressureValue);
    Checked<Mode> modeValue = modeFrom(mode);
    if (const Problem* problem = std::get_if<Problem>(&modeValue))
        return *problem;
    step.mode = std::get<Mode>(modeValue);
    return step;
}

} // namespace program
