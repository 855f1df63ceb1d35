#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <sys/types.h>

struct xcb_connection_t;

// Watches an X server for top-level windows being mapped, as a client of its own: the moment a
// started program's first window appears on the screen, seen from outside that program.
class WindowMapWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to the display named by DISPLAY; connected() tells whether that worked.
    WindowMapWatch();
    ~WindowMapWatch();
    WindowMapWatch(const WindowMapWatch&) = delete;
    WindowMapWatch& operator=(const WindowMapWatch&) = delete;

    bool connected() const;
    // Readable when the server has sent something: poll it beside the child's own output.
    int fd() const;
    // Takes in what the server has sent so far, noting when a top-level window of pid is mapped.
    void takeEvents(pid_t pid);
    // The time the first top-level window of pid was seen mapped, once everything the server did
    // before this call has been taken in.
    std::optional<Clock::time_point> mappedBy(pid_t pid);
    // Forgets what was seen, for the next program.
    void reset();

private:
    bool ownedBy(unsigned window, pid_t pid);

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
    unsigned m_pidAtom = 0;
    std::optional<Clock::time_point> m_mapped;
};
