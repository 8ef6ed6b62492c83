/*
 * Turns the mask buffers in a render's result map into 8-bit grey images, in place. The map
 * conversion passes each non-null buffer through the per-buffer one and swaps the entry only at
 * the end, so an early exit leaves the results untouched.
 */
#include "LayerMaskImageResult.h"

#include "LayerMaskImages.h"
#include "LayerMaskMap.h"
#include "LogToConsole.h"

#include <algorithm>
#include <memory>

namespace {

// The masks' own scale: 16-bit masks are full at half their range.
constexpr float kFull16 = 32768.0f;

} // namespace

QImage LayerMaskImageResult::greyImage(const BFImageBuffer& mask)
{
    const IntRect& area = mask.area;
    const int bytes = mask.bytesPerSample;
    // Letting only these three sample sizes through is what allows the last branch of the loop to
    // read a float without a further check.
    if (area.Width() <= 0 || area.Height() <= 0 || (bytes != 1 && bytes != 2 && bytes != 4))
        return QImage();
    QImage grey(area.Width(), area.Height(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return QImage();
    for (int y = area.top; y < area.bottom; ++y) {
        uchar* out = grey.scanLine(y - area.top);
        for (int x = area.left; x < area.right; ++x) {
            const void* sample = mask(Vector2<int>(x, y), 0);
            float v = 0;
            if (bytes == 1)
                v = *static_cast<const unsigned char*>(sample) / 255.0f;
            else if (bytes == 2)
                v = *static_cast<const unsigned short*>(sample) / kFull16;
            else
                v = *static_cast<const float*>(sample);
            // The clamp keeps 16-bit samples above 32768 from wrapping in the cast; adding 0.5
            // rounds. A 16-bit 16384 gives 0.5, then 128.
            out[x - area.left] = uchar(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    grey.setOffset(QPoint(area.left, area.top));
    return grey;
}

bool LayerMaskImageResult::convert(QMap<int, QVariant>& results)
{
    const QVariant entry = results.value(kLayerMasksEntry);
    if (!entry.canConvert<LayerMaskMap>())
        return false;
    // Only once the preview has registered the map does anyone read it.
    if (QMetaType::type("LayerMaskImages") == QMetaType::UnknownType) {
        LogToConsole(QStringLiteral("[Warning] - MediaCache: layer masks were rendered but no client reads them"));
        return false;
    }
    const LayerMaskMap masks = entry.value<LayerMaskMap>();
    LayerMaskImages images;
    for (auto it = masks.constBegin(); it != masks.constEnd(); ++it) {
        if (!it.value())
            continue;
        QImage grey = greyImage(*it.value());
        // A layer whose buffer is null or gives no image has no key in the new map.
        if (!grey.isNull())
            images.insert(it.key(), std::make_shared<QImage>(std::move(grey)));
    }
    // This replaces the entry even when no mask could be converted, leaving an empty map and still
    // returning true.
    results.insert(kLayerMasksEntry, QVariant::fromValue(images));
    return true;
}
