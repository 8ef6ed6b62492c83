#pragma once

#include <QByteArray>

namespace amplon {

// The screen's colour profile, as an X11 colour manager publishes it on the
// root window (_ICC_PROFILE); empty for sRGB: no X display, no profile. Read
// once and kept, since display corrections run per tile and on workers;
// refresh() reads it again (at each new image).
class DisplayProfile
{
public:
    static QByteArray current();
    static void refresh();
};

} // namespace amplon
