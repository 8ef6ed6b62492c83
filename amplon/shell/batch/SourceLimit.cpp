#include "SourceLimit.h"

#include <QThread>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "BFImageUtilsScaling.h"
#include "IntRect.h"
#include "ScaleBuffer.h"

namespace amplon {

std::shared_ptr<BFImageBuffer> SourceLimit::applied(std::shared_ptr<BFImageBuffer> image, int limit)
{
    int const longest = std::max(image->Width(), image->Height());
    if (limit < 1 || longest == limit || longest < 1)
        return image;
    // Only samples of one or two bytes can be scaled: a source of another
    // size fails rather than render from an unwritten buffer.
    if (image->bytesPerSample != 1 && image->bytesPerSample != 2)
        throw std::runtime_error("A source of " + std::to_string(image->bytesPerSample) +
                                 "-byte samples cannot be scaled to the size the run needs.");
    double const f = double(limit) / longest;
    IntRect const area(0, 0, std::max(1, int(image->Width() * f + 0.5)), std::max(1, int(image->Height() * f + 0.5)));
    auto out = std::make_shared<BFImageBuffer>(image->organization, area, image->bytesPerSample);
    // The sharpest of the methods: a reduced photograph for the upload keeps
    // its detail.
    ImageResize::ScaleBuffer(*out, *image, image->bytesPerSample, image->organization, image->area, area,
                             QThread::idealThreadCount(), BFImageUtils::Lanczos);
    return out;
}

} // namespace amplon
