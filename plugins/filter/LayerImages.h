#pragma once

#include "HostDocument.h"

#include "Image.h"
#include "PixelOrganization.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace hostplugin {

// The current layer read into images of the imaging core, with the pixel
// organisation the host's image mode and planes give.
class LayerImages
{
public:
    explicit LayerImages(HostDocument& document, bool withProfile) : m_document(document), m_withProfile(withProfile)
    {
    }

    // The colour model of a host image mode (8 duotone is 500, unknown
    // modes RGB).
    static ColorModel colourModelOf(int32_t imageMode);
    // The input's organisation: the image mode's colour model, the colour
    // channels, the output's transparency; when withProfile and the host
    // declares a profile, colour space 5000 with its bytes (none when the
    // host then fails to give them).
    PixelOrganization inputOrganization() const;
    // As inputOrganization with the layer's masks among the colour
    // channels, never with a profile.
    PixelOrganization inputOrganizationWithLayerMask() const;
    // The document's profile: the host's handle, else its plain field.
    std::vector<uint8_t> profile() const;
    // The profile's size as the host first gives it (0: no profile).
    std::size_t profileSize() const;

    // A new image holding a copy of rect read at scale, its organisation
    // without the profile; NULL when there is no memory for it or the host
    // refuses. The whole request stays, its rate included.
    template <class T>
    std::unique_ptr<Image<T>> read(const WireRect& rect, double scale);
    // The same over (0, 0) to the whole size at scale 1.
    template <class T>
    std::unique_ptr<Image<T>> readWhole();
    // The host's result, mapped; on 0 out holds a new image (an earlier one
    // let go), else out is as it was. The rate is put back.
    template <class T>
    int16_t read(const WireRect& rect, std::shared_ptr<Image<T>>& out, double scale);
    // The whole size shrunk by the scale's whole part (at least 1).
    template <class T>
    int16_t readEntire(std::shared_ptr<Image<T>>& out, double scale);

private:
    PixelOrganization organisation(bool withProfile) const;
    // Copies pixels (interleaved, rows packed) of area into a new image of
    // org.
    template <class T>
    std::unique_ptr<Image<T>> imageOf(const PixelOrganization& org, const WireRect& area,
                                      const std::vector<uint8_t>& pixels) const;

    HostDocument& m_document;
    bool m_withProfile;
};

} // namespace hostplugin
