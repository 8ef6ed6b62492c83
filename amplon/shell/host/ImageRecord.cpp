/*
 * Turns an image message from the plug-in into a checked record, and derives a pixel layout from
 * such a record. FromMessage fills a local record, runs its tests in turn and copies it to out
 * only if none of them set a reason. Organization then builds the layout from the stored model,
 * channel count and alpha flag.
 */
#include "ImageRecord.h"

#include <QtEndian>

#include "ImageSizeLimit.h"

namespace amplon {

namespace {

bool Holdable(IntRect const& r)
{
    // Widened before subtracting, since the difference of two extreme ints can overflow. The side
    // limits are tested first and keep w * h within 90,000,000,000, which fits 64 bits.
    int64_t const w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    return w > 0 && h > 0 && w <= 300000 && h <= 300000 && w * h <= ImageSizeLimit::Pixels();
}

} // namespace

bool ImageRecord::FromMessage(plugin::OneImage const& m, ImageRecord& out, QString& why)
{
    ImageRecord r;
    r.id = m.imageId;
    r.bytesPerChannel = m.bytesPerChannel;
    r.hasMask = m.hasMask != 0;
    r.hasSelection = m.hasSelection != 0;
    // At most 256 UTF-16 units, up to the first zero, whether or not the
    // peer ended the name.
    QString name;
    for (int i = 0; i + 1 < int(sizeof m.documentName); i += 2)
    {
        char16_t const unit = qFromLittleEndian<uint16_t>(m.documentName + i);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    r.name = name;
    r.layerArea = ToRect(m.layerArea);
    r.documentArea = ToRect(m.documentArea);
    r.selectionBounds = ToRect(m.selectionBounds);
    r.colorModel = m.colorModel;
    r.channels = m.channels;
    r.alpha = m.alpha != 0;
    // The first failing test gives the reason. The selection bounds are tested only with a mask,
    // and the document area is taken as sent.
    if (r.bytesPerChannel != 1 && r.bytesPerChannel != 2)
        why = QStringLiteral("%1 bytes per channel").arg(r.bytesPerChannel);
    else if (!(r.colorModel == ColorModelRGB && r.channels == 3) && !(r.colorModel == ColorModelCMYK && r.channels == 4) &&
             !(r.colorModel == ColorModelGray && r.channels == 1))
        why = QStringLiteral("colour model %1 with %2 channels").arg(r.colorModel).arg(r.channels);
    else if (!Holdable(r.layerArea))
        why = QStringLiteral("a layer area of %1 x %2").arg(int64_t(r.layerArea.right) - r.layerArea.left)
                  .arg(int64_t(r.layerArea.bottom) - r.layerArea.top);
    else if (r.hasMask && !Holdable(r.selectionBounds))
        why = QStringLiteral("a selection that no mask can cover");
    // The reason doubles as the verdict, so callers must pass why in empty.
    if (!why.isEmpty())
        return false;
    out = r;
    return true;
}

PixelOrganization ImageRecord::Organization() const
{
    // The cast relies on FromMessage admitting only the RGB, CMYK and grey models.
    PixelOrganization o(ColorModel(colorModel), channels, alpha);
    o.alphaMode = 1;
    o.alphaLast = 1;
    return o;
}

} // namespace amplon
