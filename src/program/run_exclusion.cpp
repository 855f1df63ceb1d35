/*
 * Each side is refused from the other's state: a program while the timed-run function returns
 * true, the timed run while the program runner reports running.
 */
#include "program/run_exclusion.h"

#include "program/program_runner.h"
#include "events/program_texts.h"

#include <utility>

RunExclusion::RunExclusion(const ProgramRunner& programs, std::function<bool()> timedRunOn)
    : m_programs(programs)
    , m_timedRunOn(std::move(timedRunOn))
{
}

std::optional<QString> RunExclusion::refusesProgram() const
{
    if (m_timedRunOn())
        return program::texts::timedRunOn();
    return std::nullopt;
}

std::optional<QString> RunExclusion::refusesTimedRun() const
{
    if (m_programs.isRunning())
        return program::texts::programRuns();
    return std::nullopt;
}
