/*
 * Shortens Microsoft's photo namespace in XMP text without changing the text's length;
 * prepareForWriting encodes an image's XMP, passes the packet through rewrite and hands it back to
 * the image.
 */
#include "XmpNamespaceUris.h"
#include "XmpEncodeLock.h"

#include <exiv2/exiv2.hpp>

#include <cstring>
#include <utility>

int XmpNamespaceUris::rewrite(char* data, size_t size)
{
    static const std::string name = "xmlns:MicrosoftPhoto=";
    static const std::string slashed = std::string(kMicrosoftPhoto) + "/";
    // name, a quote, the slashed name and the same quote.
    const size_t whole = name.size() + 1 + slashed.size() + 1;
    int count = 0;
    // The bound covers the reads and writes below: the closing quote lies at at + whole - 1, the
    // last byte touched.
    for (size_t at = 0; at + whole <= size; ++at) {
        if (std::memcmp(data + at, name.data(), name.size()) != 0)
            continue;
        char* quote = data + at + name.size();
        char* value = quote + 1;
        char* end = value + slashed.size();
        if ((*quote != '"' && *quote != '\'') || *end != *quote ||
            std::memcmp(value, slashed.data(), slashed.size()) != 0)
            continue;
        end[-1] = *quote;
        end[0] = ' ';
        ++count;
        // Steps over the match; the loop's own ++at adds the last byte.
        at += whole - 1;
    }
    return count;
}

std::string XmpNamespaceUris::withReadersForm(std::string packet)
{
    // An empty packet gives size 0, so the loop does not run.
    rewrite(&packet[0], packet.size());
    return packet;
}

void XmpNamespaceUris::prepareForWriting(Exiv2::Image& image)
{
    if (image.xmpData().empty())
        return;
    std::string packet;
    const XmpEncodeLock encoding;
    if (Exiv2::XmpParser::encode(packet, image.xmpData(), Exiv2::XmpParser::useCompactFormat) != 0)
        return;
    image.setXmpPacket(withReadersForm(std::move(packet)));
    image.writeXmpFromPacket(true);
}
