#pragma once

#include <QSet>
#include <QUuid>

// One debounce lane of the sidecar writer: the items waiting in it and its
// countdown. Every addition restarts the countdown, but an item never waits
// longer than twice the lane's delay, so steady editing cannot postpone a
// write for ever.
struct SidecarWriteLane
{
    QSet<QUuid> ids;
    // Milliseconds before the lane is due; negative stops the countdown.
    int remaining = 0;
    // The lane's delay in milliseconds.
    int interval = 0;
    // Milliseconds the oldest waiting id has waited.
    int waited = 0;
};
