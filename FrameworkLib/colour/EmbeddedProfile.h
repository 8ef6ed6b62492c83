#pragma once

#include <QByteArray>

#include <cstddef>

class PixelOrganization;

// ICC profiles as image files carry them: the check a reader applies before
// it attaches a file's profile, and the profile a writer stores.
class EmbeddedProfile
{
public:
    // True for a profile that is whole (the size in its header fits in the
    // bytes given), that Little CMS opens, that takes the perceptual intent
    // as an input profile and whose colour space is grey for a grey image and
    // RGB otherwise.
    static bool isUsable(const void* data, size_t size, bool grey);

    // The profile a writer stores for a buffer of this organisation: the
    // attached bytes of an embedded profile when they pass the check above;
    // for any other grey buffer a grey profile of gamma 2.2; for an RGB buffer
    // nothing when the attached profile fails the check, else the stored
    // profile of the standard spaces and sRGB for any other code.
    static QByteArray forWriting(const PixelOrganization& organization);
};
