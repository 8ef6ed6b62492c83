/*
 * Computes the size and geometry of a source whose longer side is brought to a limit. One private
 * calculation decides whether the source is kept and, if not, its new area. It serves both the
 * variant that resamples at once and the one that only allocates, so the two agree on the size.
 * Areas known over the loaded source are carried over separately, from the two rectangles alone.
 */
#include "SourceLimit.h"

#include <QThread>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "BFImageUtilsScaling.h"
#include "IntRect.h"
#include "ScaleBuffer.h"

namespace amplon {

IntRect SourceLimit::limitedArea(BFImageBuffer const& image, int limit)
{
    int const longest = std::max(image.Width(), image.Height());
    if (limit < 1 || longest == limit || longest < 1)
        return IntRect();
    // Only samples of one or two bytes can be scaled: a source of another
    // size fails rather than render from an unwritten buffer.
    if (image.bytesPerSample != 1 && image.bytesPerSample != 2)
        throw std::runtime_error("A source of " + std::to_string(image.bytesPerSample) +
                                 "-byte samples cannot be scaled to the size the run needs.");
    // Both sides share one factor and round to nearest: 4000 x 3000 with limit 2000 gives 0.5 and
    // 2000 x 1500. The floor of 1 keeps a thin image from vanishing, as 3000 x 1 at limit 300
    // would round to height 0.
    double const f = double(limit) / longest;
    return IntRect(0, 0, std::max(1, int(image.Width() * f + 0.5)), std::max(1, int(image.Height() * f + 0.5)));
}

IntRect SourceLimit::onWorkingSource(IntRect const& area, IntRect const& loaded, IntRect const& working)
{
    if (working == loaded)
        return area;
    double const s = double(std::max(working.Width(), working.Height())) /
                     std::max(1, std::max(loaded.Width(), loaded.Height()));
    // The loaded corner is moved to the origin before scaling, so the factor does not shift the
    // offset too; the working corner is added last.
    Vector2<int> const from(-loaded.left, -loaded.top);
    return area.OffsetEx(from).ScaledWithRounding(s).OffsetEx(Vector2<int>(working.left, working.top));
}

std::shared_ptr<BFImageBuffer> SourceLimit::sized(std::shared_ptr<BFImageBuffer> image, int limit)
{
    IntRect const area = limitedArea(*image, limit);
    if (area.IsEmpty())
        return image;
    return std::make_shared<BFImageBuffer>(image->organization, area, image->bytesPerSample);
}

std::shared_ptr<BFImageBuffer> SourceLimit::applied(std::shared_ptr<BFImageBuffer> image, int limit)
{
    IntRect const area = limitedArea(*image, limit);
    if (area.IsEmpty())
        return image;
    auto out = std::make_shared<BFImageBuffer>(image->organization, area, image->bytesPerSample);
    // The sharpest of the methods: a reduced photograph for the upload keeps
    // its detail.
    ImageResize::ScaleBuffer(*out, *image, image->bytesPerSample, image->organization, image->area, area,
                             QThread::idealThreadCount(), BFImageUtils::Lanczos);
    return out;
}

} // namespace amplon
