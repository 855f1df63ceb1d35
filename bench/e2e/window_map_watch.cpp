#include "window_map_watch.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

WindowMapWatch::WindowMapWatch()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
    // Every window made a child of the root is told, mapped or not; without a window manager a
    // program's top-level windows are exactly those.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
    if (atom) {
        m_pidAtom = atom->atom;
        std::free(atom);
    }
    xcb_flush(m_connection);
}

WindowMapWatch::~WindowMapWatch()
{
    xcb_disconnect(m_connection);
}

bool WindowMapWatch::connected() const
{
    return !xcb_connection_has_error(m_connection) && m_pidAtom != 0;
}

int WindowMapWatch::fd() const
{
    return xcb_get_file_descriptor(m_connection);
}

std::optional<WindowMapWatch::Clock::time_point> WindowMapWatch::mappedBy(pid_t pid)
{
    takeEvents(pid);
    if (!m_mapped) {
        // A round trip: whatever the server did before it has been told by the time it answers.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        takeEvents(pid);
    }
    return m_mapped;
}

void WindowMapWatch::takeEvents(pid_t pid)
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // Taken before the question of whose window it is, which is a round trip to the server.
        const auto seen = Clock::now();
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !m_mapped) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            // Menus and tooltips bypass the window manager; the first window is not one of them.
            if (map->event == m_root && !map->override_redirect && ownedBy(map->window, pid))
                m_mapped = seen;
        }
        std::free(event);
    }
}

void WindowMapWatch::reset()
{
    m_mapped.reset();
}

bool WindowMapWatch::ownedBy(unsigned window, pid_t pid)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (!reply)
        return false;
    uint32_t owner = 0;
    const bool known = xcb_get_property_value_length(reply) == sizeof owner;
    if (known)
        std::memcpy(&owner, xcb_get_property_value(reply), sizeof owner);
    std::free(reply);
    return known && pid_t(owner) == pid;
}
