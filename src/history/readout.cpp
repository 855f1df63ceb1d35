#include "history/readout.h"

#include "history/history_model.h"

namespace history {
namespace {

// decimals as the value was shown or reported; nothing: the number's own shortest form.
QString valueText(std::optional<double> value, const char* unit, std::optional<int> decimals)
{
    if (!value || std::isnan(*value))
        return QStringLiteral("—");
    const QString number = decimals ? QString::number(*value, 'f', *decimals) : QString::number(*value);
    return QStringLiteral("%1 %2").arg(number, QLatin1String(unit));
}

// The set values' labels, and the planned flow beside them, show one decimal.
constexpr int kLabelDecimals = 1;

} // namespace

QString readoutAt(const HistoryModel& model, double key, double viewFrom, double viewTo)
{
    const SampleSeries& samples = *model.pressure();
    if (samples.isEmpty())
        return QString();
    auto after = std::lower_bound(samples.constBegin(), samples.constEnd(), key,
                                  [](const QCPGraphData& point, double k) { return point.key < k; });
    if (after == samples.constEnd() || (after != samples.constBegin() && key - (after - 1)->key < after->key - key))
        --after;
    // One instant for the whole line: the sample's, whose time it shows.
    const double at = after->key;
    const qint64 ms = HistoryModel::msOf(at);
    const QDateTime time = model.localTime(ms);
    QString text = QStringLiteral("%1    压力 %2    设定流量 %3    设定压力 %4")
                       .arg(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                            valueText(after->value, "MPa", model.pressureDecimals(at)),
                            valueText(model.setFlow().valueAt(at), "ml/min", kLabelDecimals),
                            valueText(model.setPressure().valueAt(at), "MPa", kLabelDecimals));
    if (const std::optional<int> step = model.plan().stepAt(at))
        text += QStringLiteral("    第 %1 步 计划流量 %2").arg(*step).arg(valueText(model.plan().flowAt(at), "ml/min", kLabelDecimals));
    if (model.runStateAt(at) == pump::RunState::Unknown)
        text += QStringLiteral("    ") + pump::runStateText(pump::RunState::Unknown);
    // An estimate from the set flow: what the pump was told, not what a balance would weigh.
    return text + QStringLiteral("    泵出 %1 ml").arg(QString::number(model.pumpedMl(viewFrom, viewTo), 'f', 1));
}

} // namespace history
