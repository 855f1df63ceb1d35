#pragma once

#include "report/report_content.h"

struct JournalEntry;

namespace report {

// The flow and pressure values written in a span, and whether the pump confirmed each: a reply
// of the same code and value after the write and before the next write of that code.
class SetValueAccount {
public:
    SetValueAccount(qint64 fromMs, qint64 toMs);

    void add(const JournalEntry& entry, qint64 atMs);
    const SetValues& values();

private:
    struct Pending {
        Written written;
        bool counted = false; // written in the span
    };
    void settle(std::optional<Pending>& pending);

    qint64 m_fromMs;
    qint64 m_toMs;
    std::optional<Pending> m_flow;
    std::optional<Pending> m_pressure;
    SetValues m_values;
};

} // namespace report
