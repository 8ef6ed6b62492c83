/*
 * Compresses an image as horizontal strips, each a complete JPEG of its own made in parallel, and
 * joins them into one stream under the first strip's header. The joint relies on restart markers:
 * the decoder resets its DC predictors and starts on a whole byte after each, which is the state
 * every strip was encoded from. A probe run of the setup decides strip height and whether joining
 * is possible; otherwise the image is compressed in one piece. The setup callback runs for the
 * probe and again for each strip, and both it and the row callback are called from several threads
 * at once, so they must allow that and give every strip the same tables and sampling.
 */
#include "JpegStripEncoder.h"

#include "JpegMemoryCompressor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

struct Geometry
{
    // Pixel rows that one MCU covers, not a count of MCU rows: 16 when the largest vertical
    // sampling factor is 2.
    int mcuRows = 0;
    int mcusPerRow = 0;
    bool splittable = false;
};

// The MCU layout of the single scan a baseline setup writes.
Geometry geometryOf(const jpeg_compress_struct& cinfo)
{
    Geometry g;
    int maxH = 1;
    int maxV = 1;
    for (int i = 0; i < cinfo.num_components; ++i) {
        maxH = std::max(maxH, cinfo.comp_info[i].h_samp_factor);
        maxV = std::max(maxV, cinfo.comp_info[i].v_samp_factor);
    }
    const bool singleScan = cinfo.scan_info == nullptr && cinfo.num_components >= 1 && cinfo.num_components <= 4;
    // A lone component's scan is not interleaved: its MCU is one block.
    const bool plainLone = cinfo.num_components != 1 || (maxH == 1 && maxV == 1);
    // Optimised coding would give each strip its own Huffman tables while one header serves all,
    // and restarts asked for by the setup would clash with the markers put between strips.
    g.splittable = singleScan && plainLone && !cinfo.progressive_mode && !cinfo.arith_code && !cinfo.optimize_coding
        && cinfo.restart_interval == 0 && cinfo.restart_in_rows == 0;
    g.mcuRows = DCTSIZE * maxV;
    const int mcuWidth = DCTSIZE * maxH;
    // Rounded up, as a partly filled MCU is coded too: width 1000 with 16-pixel MCUs gives 1015 /
    // 16 = 63.
    g.mcusPerRow = (int(cinfo.image_width) + mcuWidth - 1) / mcuWidth;
    return g;
}

void appendRange(std::vector<unsigned char>& out, const std::vector<unsigned char>& from, size_t begin, size_t end)
{
    out.insert(out.end(), from.begin() + long(begin), from.begin() + long(end));
}

} // namespace

JpegStripEncoder::JpegStripEncoder(int height, Setup setup, Markers markers, Rows rows)
    : height_(height)
    , setup_(std::move(setup))
    , markers_(std::move(markers))
    , rows_(std::move(rows))
{
}

bool JpegStripEncoder::compressStrip(int first, int count, bool withMarkers, bool joined, Strip& strip) const
{
    JpegMemoryCompressor c;
    try {
        c.create();
        setup_(c.cinfo);
        // Set after the setup callback, so that this strip's row count replaces any height given
        // there.
        c.cinfo.image_height = JDIMENSION(count);
        if (!withMarkers) {
            // Only the first strip's header is kept.
            c.cinfo.write_JFIF_header = FALSE;
            c.cinfo.write_Adobe_marker = FALSE;
        }
        jpeg_start_compress(&c.cinfo, TRUE);
        // libjpeg accepts extra markers only between the start of compression and the first
        // scanline.
        if (withMarkers && markers_)
            markers_(c.cinfo);
        // Local to the call, so strips compressed side by side never share a row buffer.
        std::vector<unsigned char> scratch;
        for (int y = first; y < first + count; ++y) {
            JSAMPROW row = const_cast<JSAMPROW>(rows_(y, scratch));
            jpeg_write_scanlines(&c.cinfo, &row, 1);
        }
        jpeg_finish_compress(&c.cinfo);
    } catch (const std::exception& e) {
        // Failures become text here because an exception must not leave the body of an OpenMP
        // loop.
        strip.error = c.errors.message().isEmpty() ? QString::fromLocal8Bit(e.what()) : c.errors.message();
        return false;
    } catch (...) {
        strip.error = c.errors.message().isEmpty() ? QStringLiteral("libjpeg failed") : c.errors.message();
        return false;
    }
    strip.bytes.assign(c.data, c.data + c.size);
    if (joined && !locateSegments(strip)) {
        strip.error = QStringLiteral("the strip's stream has no frame and scan header");
        return false;
    }
    return true;
}

// Finds the frame header, the scan header and the start of the coded data
// in a stream libjpeg wrote; the data runs up to the end marker.
bool JpegStripEncoder::locateSegments(Strip& strip)
{
    const std::vector<unsigned char>& b = strip.bytes;
    if (b.size() < 6 || b[0] != 0xFF || b[1] != 0xD8 || b[b.size() - 2] != 0xFF || b[b.size() - 1] != 0xD9)
        return false;
    size_t at = 2;
    bool frame = false;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF)
            return false;
        const unsigned char marker = b[at + 1];
        // The stored length counts its own two bytes but not the marker's two, hence the 2 +
        // length steps below. A three-component scan header stores 12, so its data begins 14 bytes
        // after the marker.
        const size_t length = (size_t(b[at + 2]) << 8) | b[at + 3];
        if (marker == 0xC0 || marker == 0xC1) {
            strip.sofAt = at;
            frame = true;
        }
        if (marker == 0xDA) {
            strip.sosAt = at;
            strip.dataAt = at + 2 + length;
            return frame && strip.dataAt <= b.size() - 2;
        }
        at += 2 + length;
    }
    return false;
}

bool JpegStripEncoder::encode(std::vector<unsigned char>& output)
{
    output.clear();
    std::vector<Span> spans;
    if (!encode(spans))
        return false;
    // A stream made in one piece is handed over without copying.
    if (spans.size() == 1 && spans[0].from == 0) {
        output.swap(spans[0].bytes);
        return true;
    }
    size_t total = 0;
    for (const Span& span : spans)
        total += span.bytes.size() - span.from;
    output.reserve(total);
    for (const Span& span : spans)
        appendRange(output, span.bytes, span.from, span.bytes.size());
    return true;
}

// On success spans hold either one whole stream, or the shared header followed by one span per
// strip, to be written in order from each span's from offset. A reported failure leaves them
// empty.
bool JpegStripEncoder::encode(std::vector<Span>& spans)
{
    spans.clear();
    error_.clear();
    stripCount_ = 0;
    restartInterval_ = 0;
    if (height_ <= 0) {
        error_ = QStringLiteral("an image without rows");
        return false;
    }

    Geometry geometry;
    {
        JpegMemoryCompressor probe;
        try {
            probe.create();
            setup_(probe.cinfo);
            probe.cinfo.image_height = JDIMENSION(height_);
            geometry = geometryOf(probe.cinfo);
        } catch (...) {
            error_ = probe.errors.message().isEmpty() ? QStringLiteral("libjpeg refused the setup")
                                                      : probe.errors.message();
            return false;
        }
    }

    int rows = stripRows_;
    if (rows == 0) {
        const int mcuRowsPerStrip = (kDefaultStripRows + geometry.mcuRows - 1) / geometry.mcuRows;
        // Strips must be whole MCU rows, since libjpeg pads a partial one and only the image's
        // last strip may end in padding.
        rows = geometry.mcuRows * std::max(1, mcuRowsPerStrip);
    } else if (rows < 0 || rows % geometry.mcuRows != 0) {
        error_ = QStringLiteral("%1 rows per strip is no multiple of the MCU height %2").arg(rows).arg(geometry.mcuRows);
        return false;
    }
    // The interval is a 16-bit count of MCUs.
    while (rows > geometry.mcuRows && int64_t(rows / geometry.mcuRows) * geometry.mcusPerRow > 65535)
        rows -= geometry.mcuRows;
    // With 63 MCUs a row, 256-row strips of 16-row MCUs give 16 * 63 = 1008. The last strip may
    // hold fewer.
    const int interval = rows / geometry.mcuRows * geometry.mcusPerRow;
    const int strips = (height_ + rows - 1) / rows;

    if (!geometry.splittable || strips < 2 || interval > 65535) {
        Strip whole;
        if (!compressStrip(0, height_, true, false, whole)) {
            error_ = whole.error;
            return false;
        }
        spans.resize(1);
        spans[0].bytes.swap(whole.bytes);
        stripCount_ = 1;
        return true;
    }

    // Sized before the loop, so each thread writes only its own element and no lock is needed.
    std::vector<Strip> parts(static_cast<size_t>(strips));
#pragma omp parallel for schedule(dynamic, 1)
    for (int k = 0; k < strips; ++k) {
        const int first = k * rows;
        compressStrip(first, std::min(rows, height_ - first), k == 0, true, parts[size_t(k)]);
    }
    for (const Strip& part : parts) {
        if (!part.error.isEmpty()) {
            error_ = part.error;
            return false;
        }
    }

    spans.resize(size_t(strips) + 1);
    std::vector<unsigned char>& header = spans[0].bytes;
    const Strip& head = parts[0];
    appendRange(header, head.bytes, 0, head.sosAt);
    // The frame covers the whole image.
    header[head.sofAt + 5] = static_cast<unsigned char>((height_ >> 8) & 0xFF);
    header[head.sofAt + 6] = static_cast<unsigned char>(height_ & 0xFF);
    // The restart interval segment: marker, length 4, then the interval with its high byte first,
    // 03 F0 for 1008. It has to precede the scan header it applies to.
    const unsigned char restart[] = {0xFF, 0xDD, 0x00, 0x04, static_cast<unsigned char>(interval >> 8),
                                     static_cast<unsigned char>(interval & 0xFF)};
    header.insert(header.end(), std::begin(restart), std::end(restart));
    appendRange(header, head.bytes, head.sosAt, head.dataAt);
    // Each strip's own end marker becomes the restart marker before the
    // next strip; the last one ends the stream.
    for (int k = 0; k < strips; ++k) {
        Strip& strip = parts[size_t(k)];
        // Only the last byte changes, as the end marker's 0xFF serves the restart marker too.
        // Numbers cycle through eight: strip 7 ends in D7, strip 8 in D0 again.
        if (k + 1 < strips)
            strip.bytes[strip.bytes.size() - 1] = static_cast<unsigned char>(0xD0 + (k & 7));
        Span& span = spans[size_t(k) + 1];
        span.from = strip.dataAt;
        // The strip's own header stays in front of from, unused. The swap empties parts, so the
        // shared header had to be copied from the first strip before this loop.
        span.bytes.swap(strip.bytes);
    }
    stripCount_ = strips;
    restartInterval_ = interval;
    return true;
}
