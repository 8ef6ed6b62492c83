#pragma once

#include <QString>
#include <QtGui/qwindowdefs.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

class BFImageBuffer;
class PixelOrganization;

// Colour profiles of screens and images, and colour transforms between them
// over Little CMS. Standard profiles are built in memory from the spaces'
// published primaries, white points and tone curves. One process-wide
// instance; every operation may be called from any thread.
class ColorManager
{
public:
    class ColorProfileWrapper;
    class ColorTransformWrapper;
    using ColorProfilePtr = std::shared_ptr<ColorProfileWrapper>;
    using ColorTransformPtr = std::shared_ptr<ColorTransformWrapper>;

    // Colour-space ids of a pixel organisation.
    static constexpr int kSRGB = 1000;
    static constexpr int kAdobeRGB = 1002;
    static constexpr int kProPhotoRGB = 1003;
    static constexpr int kWideGamutRGB = 1005;
    static constexpr int kCameraNative = 1006;
    static constexpr int kLinearProPhotoRGB = 1103;

    static ColorManager& instance();

    // The profile of the screen that shows the view; sRGB when the screen's
    // own profile is unavailable.
    static ColorProfilePtr displayProfileForView(WId view);

    static ColorProfilePtr sRGBProfile();

    // The stored profile of 1000, 1002, 1003 or 1103; empty for any other id.
    ColorProfilePtr standardProfile(int colorSpace) const;

    // The profile of an organisation's colour space: the stored profiles of
    // 1002, 1003 and 1103, a profile opened from the embedded ICC data for
    // 5000, sRGB otherwise. Empty when embedded data cannot be read as a
    // profile.
    ColorProfilePtr profileFor(const PixelOrganization& organization) const;

    // A transform between two profiles and pixel formats, with the rendering
    // intent (0 perceptual, 1 relative colorimetric, 2 saturation, 3
    // absolute colorimetric). With `keepInCache` it is kept and handed out
    // again for the same profiles, formats and intent. When either side has
    // no profile the transform converts the sample format only. Empty when
    // either profile is missing, or the two profiles cannot be joined (for
    // example a colour space other than RGB or grey).
    ColorTransformPtr getColorTransform(const ColorProfilePtr& source, int sourceBytesPerSample,
                                        int sourceMaxValue, bool sourceAlpha,
                                        const ColorProfilePtr& destination,
                                        int destinationBytesPerSample, int destinationMaxValue,
                                        bool destinationAlpha, int intent, bool keepInCache);

    // Converts the source pixels inside the destination's area into the
    // destination's colour space and sample format (8-bit, 16-bit and float
    // samples). Alpha is carried over and rescaled; a destination alpha
    // without a source alpha becomes opaque. Integer results are stored as
    // floor(v * maximum + 0.5), limited to the sample type. False, nothing
    // written, for an empty transform, buffers whose sample size or colour
    // channels do not match it, or a source that does not cover the
    // destination's area.
    static bool transformImage(const ColorTransformPtr& transform, const BFImageBuffer& source,
                               BFImageBuffer& destination);

private:
    ColorManager();

    using TransformKey = std::tuple<QString, int, int, bool, QString, int, int, bool, int>;

    ColorProfilePtr m_sRGB;
    ColorProfilePtr m_adobeRGB;
    ColorProfilePtr m_proPhotoRGB;
    ColorProfilePtr m_linearProPhotoRGB;

    mutable std::mutex m_mutex;
    std::map<TransformKey, ColorTransformPtr> m_transforms;
};

// A new profile holder without a profile, named by a new UUID, colour-space
// id 9999: the source of camera-native data (1006), which is taken as it is.
ColorManager::ColorProfilePtr newUnnamedColorProfile();
