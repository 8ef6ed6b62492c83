#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ColorModel.h"

// How the samples of one pixel are built: colour model, channel counts, alpha
// position and colour space. A plain value carried by every buffer, image,
// iterator and pixel.
//
// totalChannels is recomputed from colorChannels and hasAlpha by every
// constructor; assignment copies it unchanged, so code that edits hasAlpha or
// colorChannels of an existing organisation must set it as well.
class PixelOrganization
{
public:
    // No colour space assigned.
    static constexpr int kColorSpaceUnassigned = 9999;
    // The values are described by the profile in iccProfile.
    static constexpr int kColorSpaceEmbeddedProfile = 5000;

    using ProfileData = std::vector<unsigned char>;
    using ProfileDataPtr = std::shared_ptr<ProfileData>;  // replaced, never edited, once shared

    // RGB, three colour channels, no alpha, no colour space.
    PixelOrganization();
    // Field by field with the system's defaults (alphaMode 1, alphaLast 1,
    // reservedValue 0, colour space 9999, no profile).
    PixelOrganization(ColorModel model, int colorChannels, bool hasAlpha);

    PixelOrganization(PixelOrganization const& other);
    PixelOrganization(PixelOrganization const& other, bool hasAlpha);
    PixelOrganization(PixelOrganization const& other, int colorChannels, ColorModel model);
    PixelOrganization& operator=(PixelOrganization const& other) = default;
    ~PixelOrganization() = default;

    // The organisation of single-channel images: (666, 1 channel, no alpha).
    static PixelOrganization SingleChannel();

    // Drops an embedded profile share when leaving colour space 5000.
    void SetColorSpace(int id);
    // Sets colour space 5000 and shares data as the profile.
    void SetEmbeddedProfile(ProfileDataPtr data);

    // Index of the alpha sample: colorChannels when alpha comes last, else 0.
    int AlphaIndex() const { return alphaLast != 0 ? colorChannels : 0; }
    // Index of the first colour sample: 1 when alpha comes first, else 0.
    int ColorStart() const { return (hasAlpha && alphaLast == 0) ? 1 : 0; }
    bool IsPlanar() const { return colorModel == ColorModelPlanar; }
    static int TotalChannelsOf(int colorChannels, bool hasAlpha) { return colorChannels + (hasAlpha ? 1 : 0); }

    ColorModel colorModel = ColorModelRGB;
    int colorChannels = 3;
    bool hasAlpha = false;
    int alphaMode = 1;
    int alphaLast = 1;
    int totalChannels = 3;
    int reservedValue = 0;
    int colorSpace = kColorSpaceUnassigned;
    ProfileDataPtr iccProfile;
    std::vector<unsigned char> auxData;
    std::string label;
};
