#pragma once

#include <cstddef>
#include <string>

namespace Exiv2 {
class Image;
}

// The namespace names of XMP packets as the other readers write and expect
// them. Exiv2 ends every namespace name it knows with "/" or "#", and so
// declares Microsoft's photo namespace as "http://ns.microsoft.com/photo/1.0/";
// Microsoft's tools and ExifTool use "http://ns.microsoft.com/photo/1.0" (and
// ExifTool reports the other form as an incorrect URI). Exiv2 reads both
// forms into "Xmp.MicrosoftPhoto"; the packets this program writes carry the
// readers' form.
//
// The rewrite keeps the length of the text (the slash becomes a blank after
// the closing quote), so that it can be made inside a finished file whose
// blocks record their sizes.
class XmpNamespaceUris
{
public:
    static constexpr const char* kMicrosoftPhoto = "http://ns.microsoft.com/photo/1.0";

    // Rewrites every such declaration in the bytes; returns how many.
    static int rewrite(char* data, size_t size);
    static std::string withReadersForm(std::string packet);

    // Makes the image write the packet of its XMP data in the readers' form
    // (Exiv2's writeXmpFromPacket); nothing when it holds no XMP. Exiv2
    // errors reach the caller. Exiv2's PSD writer ignores such a packet:
    // PSD files are rewritten in place instead (rewrite).
    static void prepareForWriting(Exiv2::Image& image);
};
