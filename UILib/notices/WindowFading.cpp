/*
 * Answers whether window opacity can show: yes at once on platforms other than xcb, otherwise by
 * asking the X server for a compositing manager over a short-lived connection of its own. A
 * failure on the way counts as no.
 */
#include "WindowFading.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <memory>

bool WindowFading::isAvailable()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    int screen = 0;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, &screen),
                                                                             xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The 1 asks for the atom only if it exists, so an unknown name comes back as XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection.get(), xcb_intern_atom(connection.get(), 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection.get(), xcb_get_selection_owner(connection.get(), selection), nullptr);
    const bool composing = owner && owner->owner != XCB_WINDOW_NONE;
    // A failed request leaves owner null, which free accepts.
    free(owner);
    return composing;
}
