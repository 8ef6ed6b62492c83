/*
 * Takes colours from the host program: its picker and its foreground and background colours. Each
 * method asks the adapter of the GeneralFilter instance and turns the answer into a
 * ParameterColour through FromHost; without an adapter it falls back to ColourHost's own version.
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
    return general ? general->adapter : nullptr;
}

// Host spaces: 0 RGB, 2 CMYK, 4 grey.
ParameterColour FromHost(int space, HostColour const& c)
{
    ParameterColour out;
    out.model = space == 2 ? ParameterColour::CMYK : space == 4 ? ParameterColour::Gray : ParameterColour::RGB;
    // The host's components are clamped one by one, so 300 becomes 255 and -5 becomes 0.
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
    int space = 0;
    HostColour c{{int16_t(start.red()), int16_t(start.green()), int16_t(start.blue()), 0}};
    // The start colour goes in as RGB, matching space 0. On any answer but 0 the caller's colour
    // stays as it was.
    if (adapter->pickColor(space, c) != 0)
        return false;
    colour = FromHost(space, c);
    return true;
}

ParameterColour AdapterColourHost::foreground()
{
    IHostAdapter* adapter = Adapter();
    if (!adapter)
        return ColourHost::foreground();
    int space = 0;
    HostColour c;
    adapter->foregroundColor(space, c);
    return FromHost(space, c);
}

ParameterColour AdapterColourHost::background()
{
    IHostAdapter* adapter = Adapter();
    if (!adapter)
        return ColourHost::background();
    int space = 0;
    HostColour c;
    adapter->backgroundColor(space, c);
    return FromHost(space, c);
}

} // namespace amplon
