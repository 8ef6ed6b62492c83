#pragma once

#include "HostABI.h"
#include "WireRect.h"

#include <cstdint>

namespace hostplugin {

// What the host's filter record says about the document, the layer and the
// call, asked of the record alone. Plane counts come from the counts by
// kind when the host gives them, else from planes (and hasTransparency for
// the layer's transparency plane, which this interface adds for hosts that
// do not count by kind).
class DocumentQueries
{
public:
    // Input planes: the layer's colour planes, its transparency and the
    // planes outside any layer; planes when the host counts none.
    static int inputChannels(const LvFilterRecord* r);
    // The same for the output; outPlanes (else planes) when it counts none.
    static int outputChannels(const LvFilterRecord* r);
    // As above with the layer's masks (plain and inverted) counted too.
    static int inputChannelsWithLayerMask(const LvFilterRecord* r);
    static int outputChannelsWithLayerMask(const LvFilterRecord* r);
    // The layer's colour planes and those outside any layer; the image
    // mode's guess when the host counts none.
    static int colorChannels(const LvFilterRecord* r);
    static int colorChannelsWithLayerMask(const LvFilterRecord* r);
    // The colour planes an image mode has: 1 for the grey and duotone modes
    // at every depth, 4 for CMYK at every depth, planes for multichannel,
    // 3 for every other mode.
    static int colorChannelsGuess(const LvFilterRecord* r);

    // The layer has a transparency plane among its input (output) planes.
    static bool inOpacity(const LvFilterRecord* r);
    static bool hasOpacity(const LvFilterRecord* r);
    // As inOpacity and hasOpacity; for a record with no planes at all, one
    // plane more than the mode's colour planes.
    static bool inAlpha(const LvFilterRecord* r);
    static bool outAlpha(const LvFilterRecord* r);
    static bool hasLayerMask(const LvFilterRecord* r);
    // The filter never works on a layer mask itself.
    static bool isLayerMask() { return false; }

    // Colour channels of a colour model: grey 1, CMYK 4, every other 3.
    static int colorSpaceChannels(int32_t colourModel);
    static int bitsPerChannel(const LvFilterRecord* r);
    static int bytesPerChannel(const LvFilterRecord* r);

    // The filter changes every pixel of the layer: no selection, or a
    // selection case without a selection mask. A floating selection is
    // never the entire image.
    static bool filteringEntireImage(const LvFilterRecord* r);
    static bool backgroundNoSelection(const LvFilterRecord* r);
    static bool backgroundLayer(const LvFilterRecord* r);
    static bool selectionExists(const LvFilterRecord* r);
    static bool layerWithoutSelection(const LvFilterRecord* r);
    static bool floatingSelection(const LvFilterRecord* r);

    // (0, 0) to the image's size: the floating selection's whole size when
    // the filter works on one. Empty when the record has no sizes.
    static WireRect actualImageSize(const LvFilterRecord* r);
    // The area the filter changes: a floating selection's, placed at its
    // coordinates, else the filter rectangle. Both in the width in force.
    static WireRect actualFilterRect(const LvFilterRecord* r);

    // This interface hands the plug-in no window of the host's to put its
    // own above: 0, no window.
    static intptr_t hostWindowId() { return 0; }
    // The host calls the plug-in on its main thread only.
    static bool currentThreadIsMainThread() { return true; }
};

} // namespace hostplugin
