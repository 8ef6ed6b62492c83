#pragma once

#include "PixelOrganization.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QtGui/qwindowdefs.h>

#include <cstdint>
#include <memory>

class BFImageBuffer;

// Colour profiles of screens and images, and colour transforms between them
// over Little CMS. The four standard profiles are built in code from the
// spaces' published primaries, white points and tone curves. One
// process-wide instance; every operation may be called from any thread.
class ColorManager
{
public:
    class ColorProfileWrapper;
    class ColorTransformWrapper;
    using ColorProfilePtr = std::shared_ptr<ColorProfileWrapper>;
    using ColorTransformPtr = std::shared_ptr<ColorTransformWrapper>;
    using IccData = PixelOrganization::ProfileDataPtr;

    // Colour-space codes of a pixel organisation.
    static constexpr int kSRGB = 1000;
    static constexpr int kAdobeRGB = 1002;
    static constexpr int kProPhotoRGB = 1003;
    static constexpr int kWideGamutRGB = 1005;
    static constexpr int kCameraNative = 1006;
    static constexpr int kLinearProPhotoRGB = 1103;
    // Linear ProPhoto RGB with the inverse of the tone curve applied.
    static constexpr int kToneDecodedProPhotoRGB = 1105;
    // Linear ROMM RGB, as ProPhoto_to_LinearROM gives it.
    static constexpr int kLinearRommRGB = 1106;
    // RLSE, the log encoding of linear ProPhoto RGB, and its luminance/chroma forms.
    static constexpr int kRLSE = 1107;
    static constexpr int kRLSELcc = 1108;
    static constexpr int kRLSELccMean = 1111;
    static constexpr int kRLSELccOrtho = 1112;
    static constexpr int kCIEXYZ = 2001;  // D50
    static constexpr int kCIELAB = 2002;
    static constexpr int kCIELCh = 2003;
    static constexpr int kCIELUV = 2004;
    // On profile wrappers only: a profile opened from embedded ICC data.
    static constexpr int kOpenedIccProfile = 5001;

    static ColorManager& instance();

    // ---- Profiles
    // The stored profile of 1000, 1002, 1003 or 1103; empty for any other code.
    ColorProfilePtr standardProfile(int colorSpace) const;
    static ColorProfilePtr sRGBProfile();
    // The profile of an organisation's colour space: the stored profiles of
    // 1002, 1003 and 1103 (also for the linear ProPhoto forms 1105 and 1106),
    // a new profile from the embedded ICC data for 5000 (code 5001, named by
    // the data's MD5; without a handle when the data does not open), empty
    // for codes no RGB profile describes (RLSE and its
    // luminance/chroma spaces, XYZ, CIELAB, CIELCh, CIELUV) and for 5000
    // without data, sRGB otherwise.
    ColorProfilePtr profileFor(const PixelOrganization& organization) const;
    // True for the very handles of the four stored profiles.
    bool isStandardProfile(const ColorProfilePtr& profile) const;
    // Newly built standard profiles (never the stored ones).
    static ColorProfilePtr createSRGBProfile();
    static ColorProfilePtr createAdobeRGBProfile();
    static ColorProfilePtr createProPhotoProfile();
    static ColorProfilePtr createLinearProPhotoProfile();
    // A holder without a profile, named by a new UUID, code 9999: transforms
    // from or to it only change the sample format.
    static ColorProfilePtr makeEmptyColorProfile();

    // ---- ICC data
    // The layout's own data for 5000; otherwise the bytes of a newly built
    // profile of the layout's standard space (sRGB for codes without one).
    // The same standard profile always gives the same bytes.
    IccData iccData(const PixelOrganization& organization) const;
    // The profile's ICC bytes; empty when the library cannot write them.
    static IccData profileToIccData(const ColorProfilePtr& profile);
    // True when the bytes open as a profile usable as the input of a
    // perceptual transform.
    static bool isValidIccData(const IccData& data);
    static float estimateGamma(const PixelOrganization& organization);
    static float estimateGamma(int colorSpace, const IccData& data);
    // The space's name for display ("sRGB IEC61966-2.1", "Adobe RGB (1998)",
    // "ProPhoto RGB", "Linear raw", an ICC profile's description, else
    // "Unknown").
    static QString colorSpaceName(const PixelOrganization& organization);
    static QString colorSpaceName(int colorSpace, const IccData& data);

    // The profile of the screen that shows the view (the value of winId() of
    // a Qt window or widget): the X11 root window's _ICC_PROFILE(_<n>) data
    // under the xcb platform, code 9999; the stored sRGB profile otherwise,
    // or when the screen has none or its data does not open.
    static ColorProfilePtr displayProfileForView(WId view);

    // One colour value's four 0..255 components from one ColorModel into
    // another: same model copied, RGB to Gray, CMYK (255 = no ink) to RGB;
    // other pairs leave the output untouched.
    static void convertColorComponents(int fromModel, const int16_t* in, int toModel, int16_t* out);

    // ---- Transforms
    // A shared transform between two profiles and pixel formats (sample size
    // 1, 2 or 4; alpha after the colour samples) for colour model 0 (RGB) or
    // 4 (Gray); perceptual intent. 16-bit sides of maximum 32768 or 65535
    // are Little CMS formats; with any other maximum the transform runs on
    // floats and transformImage rescales the samples.
    // Transforms between two stored standard profiles always stay cached;
    // others when `keepInCache` is set, dropped together when more than 21
    // accumulate. Empty for missing profiles, other models or formats, or
    // profiles the library cannot join; a side without a profile handle
    // gives a transform that only changes the sample format.
    ColorTransformPtr getColorTransform(const ColorProfilePtr& source, int sourceBytesPerSample,
                                        int sourceMaxValue, bool sourceAlpha,
                                        const ColorProfilePtr& destination,
                                        int destinationBytesPerSample, int destinationMaxValue,
                                        bool destinationAlpha, int colorModel, bool keepInCache);
    ColorTransformPtr getColorTransformSameFormat(const ColorProfilePtr& source,
                                                  const ColorProfilePtr& destination,
                                                  int bytesPerSample, int maxValue, bool alpha,
                                                  int colorModel, bool keepInCache);
    // Runs the transform on `count` packed pixels of its formats.
    static void doTransform(const ColorTransformPtr& transform, const void* input, void* output,
                            int count);

    // Converts the source pixels of the area the two buffers share into the
    // destination's colour space and sample format. Matrix-shaper transforms
    // into 8-bit buffers run on the conversion engine with the profiles'
    // curves; the others through Little CMS (floats unbounded), rows in
    // parallel. A source alpha without a destination alpha composites over
    // white; a destination alpha is the source's rescaled (integers
    // truncated), or opaque without one. False, nothing written, for an
    // empty transform or buffers whose sample size, maximum, alpha or colour
    // channels do not fit it.
    static bool transformImage(const ColorTransformPtr& transform, const BFImageBuffer& source,
                               BFImageBuffer& destination);

private:
    ColorManager();

    ColorProfilePtr m_sRGB;
    ColorProfilePtr m_adobeRGB;
    ColorProfilePtr m_proPhotoRGB;
    ColorProfilePtr m_linearProPhotoRGB;

    QMutex m_cacheMutex;
    QMutex m_creationMutex;
    QHash<QString, ColorTransformPtr> m_transformCache;
    int m_doNotDeleteCount = 0;
};

// The empty profile of ColorManager::makeEmptyColorProfile.
ColorManager::ColorProfilePtr newUnnamedColorProfile();
