#pragma once

#include <QImage>

#include "Image.h"

#include <memory>

namespace amplon {

class DisplayCorrection;
class HostCallGate;
class IHostAdapter;

// An 8-bit image as the screen should show it, corrected as the preview is:
// RGB through its profile, CMYK through its ink profile into a 32-bit
// picture, grey spread into three colours first so that a grey profile
// applies too. The pixels are not changed. Through the host's colorCorrect
// (where the host says), or through a correction on any thread.
QImage CorrectedPicture(IHostAdapter& host, Image<unsigned char> const& pixels, PixelOrganization const& organization);
QImage CorrectedPicture(DisplayCorrection const& correction, Image<unsigned char> const& pixels,
                        PixelOrganization const& organization);

// How a host's pixels reach the screen off the GUI thread: through the
// correction taken for its current image, or through the host itself where
// it corrects on any thread (by its gate: the job may outlive it). Neither:
// only the GUI thread may correct.
struct ScreenCorrection
{
    std::shared_ptr<DisplayCorrection const> correction;
    std::shared_ptr<HostCallGate> host;
    // Where the picture is shown, for a host that corrects by screen.
    Vector2<int> at;

    bool onAnyThread() const { return correction || host; }
    // Corrects pixels in place, or into out32 as the host's colorCorrect
    // does. False, the pixels left as they came, with neither or once the
    // host has gone.
    bool apply(Image<unsigned char>& pixels, void* out32) const;
};

// Taken on the GUI thread, used on any.
ScreenCorrection ScreenCorrectionOf(IHostAdapter& host, Vector2<int> at = Vector2<int>(0, 0));
// Through the correction; as they came (grey as grey) with neither or once
// the host has gone.
QImage CorrectedPicture(ScreenCorrection const& corrected, Image<unsigned char> const& pixels,
                        PixelOrganization const& organization);

} // namespace amplon
