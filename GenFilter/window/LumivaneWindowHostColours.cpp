// The host's foreground and background colours for the panels' colour
// controls: a plug-in launch takes the host application's own.
#include "BaseGraphicsApplication.h"
#include "BFColor.h"
#include "IHostAdapter.h"
#include "LumivaneWindow.h"

#include <QDebug>

#include <algorithm>
#include <cstdint>

namespace {

// The host hands 0..255 RGB in 16-bit fields; anything else is not a colour
// the panels can show, so the fallback stands.
BFColor hostColour(bool foreground, const BFColor& fallback)
{
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    IHostAdapter* host = app ? app->hostAdapter() : nullptr;
    if (!host)
        return fallback;
    int model = -1;
    uint16_t c[4] = {0, 0, 0, 255};
    if (foreground)
        host->foregroundColor(model, c[0], c[1], c[2], c[3]);
    else
        host->backgroundColor(model, c[0], c[1], c[2], c[3]);
    if (model == -1)
        return fallback;
    if (model != BFColor::RGB) {
        qWarning() << "The host's" << (foreground ? "foreground" : "background") << "colour is in colour model"
                   << model << "rather than RGB: black and white are offered instead";
        return fallback;
    }
    if (std::max({c[0], c[1], c[2]}) > 255)
        qWarning() << "The host's colour components are out of range and are clamped to 255";
    const auto channel = [](uint16_t v) { return int(std::min<uint16_t>(v, 255)); };
    return BFColor(BFColor::RGB, channel(c[0]), channel(c[1]), channel(c[2]));
}

} // namespace

BFColor LumivaneWindow::foregroundColor() const
{
    return hostColour(true, FilterWindow::foregroundColor());
}

BFColor LumivaneWindow::backgroundColor() const
{
    return hostColour(false, FilterWindow::backgroundColor());
}
