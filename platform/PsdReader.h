#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PsdDocument.h"

// Parses a document file or its bytes into a PsdDocument: the header, the
// profile (resource 0x040F), the JPEG thumbnail (0x040C), the merged-data
// flag (0x0421), the layer section's presence and transparency flag, and the
// colour and alpha channels of the composite and on request the channels of
// the first layer, raw, run-length or deflate coded (with or without
// prediction), with 16-bit samples turned from big-endian into native order.
// Deflate streams are inflated into buffers of exactly the expected size;
// streams that end early or would expand further are refused.
//
// Every length and count is checked against the bytes that are there, and
// the composite's size against maxPixels, before anything is allocated.
class PsdReader
{
public:
    enum class Status
    {
        Ok,
        OpenFailed,          // the file cannot be opened or read
        NotDocument,         // signature or version wrong
        Truncated,           // a section ends before its stated length
        BadLength,           // a length or count contradicts the data
        UnsupportedDepth,    // bits per channel other than 8 and 16 (32 included)
        UnsupportedMode,     // colour mode other than grey and RGB
        UnsupportedCompression,
        TooLarge,            // dimensions beyond the format or maxPixels
        BadRunLength,        // a run-length row that does not decode to its row
        BadZipData,          // a deflate stream that is damaged or of the wrong size
        NoCompositeImage     // a layered document without merged data
    };

    struct Options
    {
        // Composites with more pixels are refused with TooLarge.
        int64_t maxPixels = 600000000;
        // Without it, everything but the composite channels is read.
        bool readComposite = true;
        // Without readComposite: the composite's data are checked all the
        // same (lengths, every run-length row decoded into a scratch row, a
        // deflate stream inflated through a small buffer), so a damaged
        // composite gives the status a full read would, while no plane is
        // made.
        bool checkComposite = false;
        // With it, the channels of the first layer are read as well.
        bool readFirstLayer = false;
    };

    static Status readFile(const std::string& path, PsdDocument& document, const Options& options);
    static Status readBytes(const uint8_t* data, size_t size, PsdDocument& document, const Options& options);

    static const char* statusText(Status status);
};
