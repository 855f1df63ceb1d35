#pragma once

#include "link/command_writer.h"

// One writer per origin of the frames, so that every frame written says who asked for it; all of
// them send their stops through the one stop keeper.
struct CommandWriters {
    CommandWriters(EventRouter& link, StopKeeper& stops)
        : keypad(link, stops, pump::Origin::Keypad)
        , prompt(link, stops, pump::Origin::Prompt)
        , runStop(link, stops, pump::Origin::RunStop)
        , timedRun(link, stops, pump::Origin::TimedRun)
        , program(link, stops, pump::Origin::Program)
        , autoStop(link, stops, pump::Origin::AutoStop)
        , remote(link, stops, pump::Origin::Remote)
    {
    }

    CommandWriter keypad;
    CommandWriter prompt;
    CommandWriter runStop;
    CommandWriter timedRun;
    CommandWriter program;
    // The stops the panel sends by itself: the timed run's set time, high pressure.
    CommandWriter autoStop;
    CommandWriter remote;
};
