/*
 * Holds one process-wide pixel limit in an atomic, so it can be changed while other threads check
 * image sizes against it.
 */
#include "ImageSizeLimit.h"

#include <QCoreApplication>

#include <atomic>

#include "ImageIOException.h"

namespace amplon {

namespace {

// 1 gigapixel: 6 GB as 16-bit RGB, beyond any photograph.
std::atomic<int64_t> largest{int64_t(1) << 30};

} // namespace

int64_t ImageSizeLimit::Pixels()
{
    return largest.load();
}

void ImageSizeLimit::SetPixels(int64_t pixels)
{
    largest.store(pixels);
}

void ImageSizeLimit::Check(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        throw ImageIOException(ImageIOException::Corrupt, QString());
    // The sides are tested first, so the product is at most 300000 x 300000 = 90000000000 and
    // cannot overflow int64_t.
    if (width > 300000 || height > 300000 || width * height > largest.load())
        throw ImageIOException(QCoreApplication::translate("ImageIO", "The image is too large: %1 x %2 pixels.")
                                   .arg(width)
                                   .arg(height));
}

} // namespace amplon
