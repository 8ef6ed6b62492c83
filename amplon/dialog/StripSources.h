#pragma once

#include <QImage>

#include <memory>

#include "BFImageBuffer.h"
#include "CorrectedPicture.h"
#include "Image.h"

class AbortTester;

namespace amplon {

// colour with the alpha of pixels, where they have one: shown over what lies
// behind it (the strip's base, as the preview's matte shows through).
QImage PictureWithAlpha(QImage colour, Image<unsigned char> const& pixels, PixelOrganization const& organization);

// A read picture as the strip's source: its alpha kept, for the render
// treats transparent pixels as it does in the file.
QImage StripSourcePicture(QImage const& image);

// The host's pixels of an image (8 or 16 bits a sample) at most side pixels
// a side, as the preview shows them: 16 bits reduced to 8 as the preview
// reads them, RGB, CMYK and grey corrected for the screen. Null when
// aborted or when the reduction failed (logged). Any thread.
QImage HeldStripSource(BFImageBuffer const& pixels, PixelOrganization const& organization, int side,
                       ScreenCorrection const& corrected, AbortTester& abort);

} // namespace amplon
