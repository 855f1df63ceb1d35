#pragma once

#include <QString>
#include <functional>
#include <optional>

class ProgramRunner;

// A timed run and a program both drive the pump over time, so while one is on the other neither
// starts nor goes on. The one rule, asked by the timed run's menu, the program window and remote
// commands alike; the timed run is asked through a function, since it lives beside programs.
class RunExclusion {
public:
    RunExclusion(const ProgramRunner& programs, std::function<bool()> timedRunOn);

    // Why a program may not start now; nothing when it may.
    std::optional<QString> refusesProgram() const;
    // Why the timed run may not start or go on now; nothing when it may.
    std::optional<QString> refusesTimedRun() const;

private:
    const ProgramRunner& m_programs;
    std::function<bool()> m_timedRunOn;
};
