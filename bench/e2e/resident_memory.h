#pragma once

#include <fstream>
#include <string>

// This process's memory from /proc/self/status, in kB: now (VmRSS) and at its peak (VmHWM).
inline long residentKb(const char* field = "VmRSS:")
{
    std::ifstream status("/proc/self/status");
    std::string name;
    long kb = 0;
    while (status >> name)
        if (name == field && status >> kb)
            return kb;
    return 0;
}

// Starts the peak afresh from what is resident now.
inline bool resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    return bool(clear << "5" << std::flush);
}
