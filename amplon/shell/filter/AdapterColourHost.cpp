/*
 * Reads and picks colours through the adapter of the registered general filter, and falls back to
 * the ColourHost base when there is no filter or no adapter. Adapter() looks both up on each call,
 * so no pointer to them is kept here between calls.
 */
#include "AdapterColourHost.h"

#include <algorithm>

#include "GeneralFilter.h"
#include "IHostAdapter.h"

namespace amplon {

namespace {

IHostAdapter* Adapter()
{
    GeneralFilter* general = GeneralFilter::instance();
    return general ? general->hostAdapter : nullptr;
}

// Host spaces: 0 RGB, 2 CMYK, 4 grey.
ParameterColour FromHost(int space, HostColour const& c)
{
    // A space other than 2 or 4 counts as RGB, and components are clamped: 300 becomes 255 and -5
    // becomes 0.
    ParameterColour out;
    out.model = space == 2 ? ParameterColour::CMYK : space == 4 ? ParameterColour::Gray : ParameterColour::RGB;
    for (int i = 0; i < 4; ++i)
        out.components[i] = std::clamp(int(c.components[i]), 0, 255);
    return out;
}

} // namespace

bool AdapterColourHost::pick(ParameterColour& colour)
{
    IHostAdapter* adapter = Adapter();
    if (!adapter)
        return ColourHost::pick(colour);
    QColor const start = colour.toQColor();
    // The start colour goes out as RGB, but the adapter may answer in another space, so space is
    // read again afterwards.
    int space = 0;
    HostColour c{{int16_t(start.red()), int16_t(start.green()), int16_t(start.blue()), 0}};
    if (adapter->pickColor(space, c) != 0)
        return false;
    colour = FromHost(space, c);
    return true;
}

namespace {

// One of the host's two colours; fallback without a host.
ParameterColour HostColourOf(void (IHostAdapter::*read)(int&, HostColour&), ParameterColour const& fallback)
{
    IHostAdapter* adapter = Adapter();
    if (!adapter)
        return fallback;
    int space = 0;
    HostColour c;
    (adapter->*read)(space, c);
    return FromHost(space, c);
}

} // namespace

ParameterColour AdapterColourHost::foreground()
{
    return HostColourOf(&IHostAdapter::foregroundColor, ColourHost::foreground());
}

ParameterColour AdapterColourHost::background()
{
    return HostColourOf(&IHostAdapter::backgroundColor, ColourHost::background());
}

} // namespace amplon
