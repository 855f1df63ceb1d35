/*
 * Writes the history as CSV. writeCsv binary-searches for the first pressure sample at or after
 * keys.lower, then walks the samples forward to keys.upper and writes one row for each finite
 * sample. Set flow, set pressure and pump state are read through cursors that advance with the
 * rows, so each step series is walked once instead of being searched for every row. A NaN sample
 * writes no row; it marks the next written row as after_gap. saveCsv wraps writeCsv in a
 * QSaveFile, so the target is replaced only when the commit succeeds.
 */
#include "history/csv_export.h"

#include "history/history_model.h"
#include "journal/line_format.h"
#include "journal/local_time.h"

#include <QDir>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <limits>

namespace history {
namespace {

// Text is buffered and handed to the device once it reaches 65536 bytes, which keeps writes few
// without holding the whole table in memory.
constexpr qsizetype kFlushBytes = 1 << 16;
// The journal's local time without its offset: YYYY-MM-DDTHH:MM:SS.mmm, what spreadsheets read.
constexpr int kSpreadsheetTimeLength = 23;

// Writes value in decimal, left-padded with zeros up to width: 7 with width 3 becomes "007", and
// 1234 with width 1 stays "1234".
void appendDigits(QByteArray& out, qint64 value, int width)
{
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    for (auto n = end - digits; n < width; ++n)
        out += '0';
    out.append(digits, end - digits);
}

// Walks a step series forward with the rows: the value holding at each row's time.
class StepCursor {
public:
    explicit StepCursor(const StepSeries& series)
        : m_data(series.data())
        , m_next(m_data->constBegin())
    {
    }

    // The value holding at key, which never goes back; NaN before the first step.
    double at(double key)
    {
        // Consumes every step at or before key. m_next only moves forward, so successive keys must
        // not decrease; rows come in key order, which keeps this true.
        while (m_next != m_data->constEnd() && m_next->key <= key)
            m_holding = (m_next++)->value;
        return m_holding;
    }

    void appendAt(QByteArray& out, double key)
    {
        if (const double value = at(key); !std::isnan(value))
            journal::appendPlainNumber(value, out);
    }

private:
    QSharedPointer<QCPGraphDataContainer> m_data;
    QCPGraphDataContainer::const_iterator m_next;
    double m_holding = std::numeric_limits<double>::quiet_NaN(); // none before the first step
};

// The pump's run state at each row, as the model's spans hold it: empty before the first run or
// stop frame.
class RunStateCursor {
public:
    explicit RunStateCursor(const HistoryModel& model)
        : m_running(model.pumpRunning())
        , m_unknown(model.pumpUnknown())
    {
    }

    void appendAt(QByteArray& out, double key)
    {
        // The running value is read before the unknown check so that both cursors advance on every
        // row; neither falls behind when the unknown branch is taken.
        const double running = m_running.at(key);
        // Unknown is checked first, so an unknown span prints "unknown" even where the running
        // series holds 0 for it.
        if (m_unknown.at(key) == 1)
            out += "unknown";
        else if (!std::isnan(running))
            out += running == 1 ? "run" : "stop";
    }

private:
    StepCursor m_running;
    StepCursor m_unknown;
};

} // namespace

void writeCsv(const HistoryModel& model, QCPRange keys, QIODevice& out)
{
    QByteArray text("time,elapsed_s,pressure_MPa,set_flow_ml_min,set_pressure_MPa,link,planned_flow_ml_min,step,pump\n");
    const SampleSeries& samples = *model.pressure();
    // Finds the first sample whose key is at least keys.lower.
    auto sample = std::lower_bound(samples.constBegin(), samples.constEnd(), keys.lower,
                                   [](const QCPGraphData& point, double key) { return point.key < key; });
    // A row just after a break is marked after_gap even when the break lies before the exported
    // range.
    bool afterGap = sample != samples.constBegin() && std::isnan((sample - 1)->value);
    // Elapsed times count from the model's first entry. The fallback 0 applies only to a model
    // with no entries, which has no samples to write.
    const qint64 firstMs = model.firstMs().value_or(0);
    char time[journal::kIsoTimeLength];
    StepCursor flow(model.setFlow());
    StepCursor pressure(model.setPressure());
    RunStateCursor pump(model);
    for (; sample != samples.constEnd() && sample->key <= keys.upper; ++sample) {
        if (std::isnan(sample->value)) {
            afterGap = true;
            continue;
        }
        const qint64 ms = HistoryModel::msOf(sample->key);
        journal::writeIsoTime(ms, model.utcOffsetAt(ms), time);
        // Copies only the first 23 characters, so the offset is dropped.
        text.append(time, kSpreadsheetTimeLength);
        text += ',';
        // Elapsed time is written as seconds, a point, then three-digit milliseconds: 83456 ms
        // after the first entry gives "83.456", and 5 ms gives "0.005".
        appendDigits(text, (ms - firstMs) / 1000, 1);
        text += '.';
        appendDigits(text, (ms - firstMs) % 1000, 3);
        text += ',';
        journal::appendPlainNumber(sample->value, text);
        text += ',';
        flow.appendAt(text, sample->key);
        text += ',';
        pressure.appendAt(text, sample->key);
        // afterGap is cleared after each row, so only the first row after a break is flagged.
        text += afterGap ? ",after_gap," : ",ok,";
        // Empty outside a time program.
        if (const std::optional<double> planned = model.plan().flowAt(sample->key))
            journal::appendPlainNumber(*planned, text);
        text += ',';
        if (const std::optional<int> step = model.plan().stepAt(sample->key))
            appendDigits(text, *step, 1);
        text += ',';
        pump.appendAt(text, sample->key);
        text += '\n';
        afterGap = false;
        if (text.size() >= kFlushBytes) {
            out.write(text);
            text.clear();
        }
    }
    out.write(text);
}

std::optional<QString> saveCsv(const HistoryModel& model, QCPRange keys, const QString& path)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        writeCsv(model, keys, file);
        if (file.commit())
            return std::nullopt;
    }
    // Reached when opening or committing fails. QSaveFile then leaves the existing file untouched,
    // and the message pairs the native path with the file's error string.
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
}

} // namespace history
