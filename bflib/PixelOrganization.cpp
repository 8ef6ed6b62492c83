/*
 * Builds and copies pixel descriptions while keeping the total channel count in step with the
 * colour channels and alpha. The derived constructors copy first, then change fields and recount.
 * The two colour space setters keep the profile pointer matched to the colour space number.
 */
#include "PixelOrganization.h"

#include <utility>

PixelOrganization::PixelOrganization() = default;

PixelOrganization::PixelOrganization(ColorModel model, int channels, bool alpha)
    : colorModel(model), colorChannels(channels), hasAlpha(alpha), totalChannels(TotalChannelsOf(channels, alpha))
{
}

PixelOrganization::PixelOrganization(PixelOrganization const& other)
    : colorModel(other.colorModel),
      colorChannels(other.colorChannels),
      hasAlpha(other.hasAlpha),
      alphaMode(other.alphaMode),
      alphaLast(other.alphaLast),
      totalChannels(TotalChannelsOf(other.colorChannels, other.hasAlpha)),
      reservedValue(other.reservedValue),
      colorSpace(other.colorSpace),
      iccProfile(other.iccProfile),
      auxData(other.auxData),
      label(other.label)
{
}

// The delegated copy counted with the other's alpha, so the total is worked out again: three
// colour channels go from 3 to 4 when alpha is added.
PixelOrganization::PixelOrganization(PixelOrganization const& other, bool alpha) : PixelOrganization(other)
{
    hasAlpha = alpha;
    totalChannels = TotalChannelsOf(colorChannels, hasAlpha);
}

PixelOrganization::PixelOrganization(PixelOrganization const& other, int channels, ColorModel model)
    : PixelOrganization(other)
{
    colorModel = model;
    colorChannels = channels;
    totalChannels = TotalChannelsOf(colorChannels, hasAlpha);
}

PixelOrganization PixelOrganization::SingleChannel()
{
    return PixelOrganization(ColorModelSingleChannel, 1, false);
}

void PixelOrganization::SetColorSpace(int id)
{
    // Tests the old colour space, so it must run before the assignment. The reset gives up only
    // this object's share; copies keep theirs.
    if (colorSpace == kColorSpaceEmbeddedProfile)
        iccProfile.reset();
    colorSpace = id;
}

void PixelOrganization::SetEmbeddedProfile(ProfileDataPtr data)
{
    if (colorSpace == kColorSpaceEmbeddedProfile)
        iccProfile.reset();
    colorSpace = kColorSpaceEmbeddedProfile;
    iccProfile = std::move(data);
}
