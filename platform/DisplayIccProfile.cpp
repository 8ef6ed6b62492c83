#include "DisplayIccProfile.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string atomName(int screenIndex)
{
    return screenIndex <= 0 ? std::string("_ICC_PROFILE") : "_ICC_PROFILE_" + std::to_string(screenIndex);
}

struct Connection
{
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

    Connection()
    {
        if (!std::getenv("DISPLAY"))
            return;
        int preferred = 0;
        connection = xcb_connect(nullptr, &preferred);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < preferred && it.rem; ++i)
            xcb_screen_next(&it);
        if (it.rem)
            root = it.data->root;
    }
    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
    bool ok() const { return connection && root; }

    xcb_atom_t atom(const std::string& name, bool create) const
    {
        xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, create ? 0 : 1, uint16_t(name.size()), name.c_str());
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        if (!reply)
            return XCB_ATOM_NONE;
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }
};

} // namespace

std::vector<unsigned char> DisplayIccProfile::read(int screenIndex)
{
    Connection x;
    if (!x.ok())
        return {};
    const xcb_atom_t atom = x.atom(atomName(screenIndex), false);
    if (atom == XCB_ATOM_NONE)
        return {};
    // Profiles are at most a few megabytes; the length is in 32-bit units.
    xcb_get_property_cookie_t cookie =
        xcb_get_property(x.connection, 0, x.root, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 16u * 1024u * 1024u / 4u);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x.connection, cookie, nullptr);
    if (!reply)
        return {};
    std::vector<unsigned char> bytes;
    if (reply->format == 8) {
        const int length = xcb_get_property_value_length(reply);
        const auto* value = static_cast<const unsigned char*>(xcb_get_property_value(reply));
        if (length > 0 && value)
            bytes.assign(value, value + length);
    }
    std::free(reply);
    return bytes;
}

bool DisplayIccProfile::publish(int screenIndex, const std::vector<unsigned char>& bytes)
{
    Connection x;
    if (!x.ok())
        return false;
    const xcb_atom_t atom = x.atom(atomName(screenIndex), true);
    if (atom == XCB_ATOM_NONE)
        return false;
    xcb_change_property(x.connection, XCB_PROP_MODE_REPLACE, x.root, atom, XCB_ATOM_CARDINAL, 8,
                        uint32_t(bytes.size()), bytes.data());
    xcb_flush(x.connection);
    xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(x.connection, xcb_get_input_focus(x.connection), nullptr);
    std::free(sync);
    return true;
}
