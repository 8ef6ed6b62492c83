#pragma once

#include <QImage>

#include "Image.h"

namespace amplon {

class DisplayCorrection;
class IHostAdapter;

// An 8-bit image as the screen should show it, corrected as the preview is:
// RGB through its profile, CMYK through its ink profile into a 32-bit
// picture, grey spread into three colours first so that a grey profile
// applies too. The pixels are not changed. Through the host's colorCorrect
// (where the host says), or through a correction on any thread.
QImage CorrectedPicture(IHostAdapter& host, Image<unsigned char> const& pixels, PixelOrganization const& organization);
QImage CorrectedPicture(DisplayCorrection const& correction, Image<unsigned char> const& pixels,
                        PixelOrganization const& organization);

} // namespace amplon
