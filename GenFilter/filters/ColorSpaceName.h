#pragma once

#include <QString>

class PixelOrganization;

// The name of an organisation's colour space: "sRGB IEC61966-2.1" (1000),
// "Adobe RGB (1998)" (1002), "ProPhoto RGB" (1003), "Linear raw" (1006); for
// an embedded profile (5000) its description, replaced by the standard name
// when it starts with "ProPhoto", "sRGB" or "Adobe"; "Unknown" otherwise.
QString colorSpaceName(const PixelOrganization& organization);
