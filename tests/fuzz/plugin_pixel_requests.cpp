// The application's pixel, mask and output requests as a filter plug-in
// receives them (one channel slot): whatever the rules let through must keep
// every row inside the shared buffer and, unless only the overlap is served
// (the mask), the layer.
#include "PixelRequestRules.h"
#include "MessageText.h"
#include "PluginMessages.h"

#include <cstdlib>
#include <cstring>

namespace {

void expectSafe(const hostplugin::PixelRequest& r, const hostplugin::PixelOffer& offer, int64_t bufferSize)
{
    if (!hostplugin::PixelRequestRules::check(r, offer, bufferSize).empty())
        return;
    const int64_t pixelBytes = int64_t(r.channels) * r.bytesPerChannel;
    const bool outside = r.tile.left < offer.area.left || r.tile.right > offer.area.right ||
                         r.tile.top < offer.area.top || r.tile.bottom > offer.area.bottom;
    if ((outside && !offer.overlapServed) || r.tile.isEmpty() || r.rowBytes < r.tile.width() * pixelBytes ||
        int64_t(r.rowBytes) * r.tile.height() > bufferSize || r.bufferName.find('/') != std::string::npos)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char slot[MessageSlotSize] = {};
    std::memcpy(slot, data, size < sizeof slot ? size : sizeof slot);
    const auto* message = reinterpret_cast<const msgBase*>(slot);
    // The buffer's size rides on the slot's last 8 bytes.
    int64_t bufferSize = 0;
    std::memcpy(&bufferSize, slot + MessageSlotSize - 8, 8);
    if (bufferSize < 0)
        bufferSize = -(bufferSize + 1);

    hostplugin::PixelOffer layer;
    layer.area = WireRect::fromLTRB(-100, 50, 4000, 3000);
    layer.bytesPerChannel = 2;
    layer.channels = 4;
    layer.colourChannels = 3;
    layer.mayConvertTo8Bit = (slot[MessageSlotSize - 9] & 1) != 0;

    const auto in = messageAs<msgReadScaledInputPixels>(message);
    expectSafe({in.tile, in.rowBytes, in.bytesPerChannel, in.totalChannels, MessageText::readName(in.bufferName)},
               layer, bufferSize);
    const auto out = messageAs<msgWriteOutputPixels>(message);
    expectSafe({out.tile, out.rowBytes, out.bytesPerChannel, out.totalChannels, MessageText::readName(out.bufferName)},
               layer, bufferSize);
    hostplugin::PixelOffer mask = layer;
    mask.channels = mask.colourChannels = 1;
    mask.overlapServed = true;
    const auto m = messageAs<msgReadScaledMaskPixels>(message);
    expectSafe({m.tile, m.rowBytes, m.bytesPerChannel, m.totalChannels, MessageText::readName(m.bufferName)}, mask,
               bufferSize);
    return 0;
}
