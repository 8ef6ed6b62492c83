#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PsdDocument.h"

// Writes a PsdDocument: the header, the profile and JPEG thumbnail resources
// with a version resource saying that merged data is present, at most one
// layer (PsdDocument::layerName) covering the whole image with its channels
// deflate coded with prediction (compression 3), and the composite from PsdDocument::channels. The layer
// count is negative when the composite carries alpha (compositeHasAlpha), as
// the format marks the first extra channel as transparency.
class PsdWriter
{
public:
    // The document's bytes; false (output untouched) when the document is
    // inconsistent: dimensions outside 1..30000, depth other than 8 and 16,
    // a mode other than grey and RGB, a channel count other than
    // channelCount or outside the colours plus one, or a plane of the wrong size.
    static bool encode(const PsdDocument& document, std::vector<uint8_t>& output);
    // The same bytes in parts, so that a large document is never copied
    // whole: head is the header, colour mode data and image resources (what
    // metadata writers rewrite), and the document goes on with the pieces of
    // rest one after the other.
    static bool encodeParts(const PsdDocument& document, std::vector<uint8_t>& head,
                            std::vector<std::vector<uint8_t>>& rest);
    // Encodes and writes the document to a temporary file in the folder of
    // path, then renames it over path; an existing file at path stays as it
    // was on any failure.
    static bool writeFile(const PsdDocument& document, const std::string& path);
};
