/*
 * Opens a short-lived X connection of its own, finds the window's root, and either asks the window
 * manager to activate the window or raises and focuses it directly. The choice rests on the root's
 * _NET_SUPPORTED list. Replies are freed by hand, the connection by its smart pointer.
 */
#include "X11WindowActivation.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;

// The 1 asks only for an atom that already exists: a name no client has registered gives
// XCB_ATOM_NONE and is not created.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

// Whether the window manager lists _NET_ACTIVE_WINDOW among what it supports.
bool managerActivates(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t active)
{
    const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE || active == XCB_ATOM_NONE)
        return false;
    // The length counts 32-bit units, so up to 4096 atoms are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    if (!reply)
        return false;
    bool found = false;
    // A missing property answers with format 0 and is taken as no support.
    if (reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !found; ++i)
            found = atoms[i] == active;
    }
    std::free(reply);
    return found;
}

} // namespace

bool X11WindowActivation::activate(uint32_t window)
{
    if (!std::getenv("DISPLAY") || window == 0)
        return false;
    // xcb_connect reports failure through the connection's error state, and even a failed
    // connection must be disconnected.
    Connection connection(xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    // Serves two ends: no reply means the window does not exist, and a reply names the root of its
    // screen.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), window), nullptr);
    if (!geometry)
        return false;
    const xcb_window_t root = geometry->root;
    std::free(geometry);

    const xcb_atom_t active = atom(connection.get(), "_NET_ACTIVE_WINDOW");
    if (managerActivates(connection.get(), root, active)) {
        // Source 2: a request on the user's behalf, as pagers and launchers make.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = active;
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        // Sent to the root with the substructure masks, since the window manager listens there and
        // not on the window.
        xcb_send_event(connection.get(), 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // Should the window stop being viewable, the focus falls back to its parent.
        xcb_set_input_focus(connection.get(), XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    // A round trip: the server has acted on the requests before we go.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
    return true;
}
