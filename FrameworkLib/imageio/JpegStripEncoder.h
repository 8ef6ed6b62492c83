#pragma once

#include <cstdio>

#include <jpeglib.h>

#include <QString>

#include <functional>
#include <vector>

// Compresses an image as horizontal strips on several threads and joins
// them into one baseline JPEG stream. Each strip starts on an MCU row and
// is coded from a fresh entropy state, which is what a restart interval
// asks of a decoder: the joined stream carries a restart interval of one
// strip, the strips' coded data in order with RST0..RST7 markers between
// them, and decodes to the same pixels as a one-pass encode with the same
// tables. A setup that a strip cannot reproduce alone (progressive,
// arithmetic or optimised Huffman coding, its own restart interval), and an
// image of one strip, are encoded in one pass.
class JpegStripEncoder
{
public:
    // Sets up a fresh compress object: the image width and input layout,
    // colour space, tables and density. The height is the encoder's.
    using Setup = std::function<void(jpeg_compress_struct&)>;
    // Writes markers after jpeg_start_compress (the first strip only).
    using Markers = std::function<void(jpeg_compress_struct&)>;
    // Row y of the image in the input layout of the setup; scratch belongs
    // to the calling thread. Called from several threads at once.
    using Rows = std::function<const unsigned char*(int y, std::vector<unsigned char>& scratch)>;

    // Rows a strip covers at least when no height is set.
    static constexpr int kDefaultStripRows = 128;

    JpegStripEncoder(int height, Setup setup, Markers markers, Rows rows);

    // Rows per strip, a multiple of the MCU height; 0 picks the default.
    // A height that is no such multiple fails the encode.
    void setStripRows(int rows) { stripRows_ = rows; }

    // The whole stream into output. False, with error(), when libjpeg
    // refused the setup or a strip failed.
    bool encode(std::vector<unsigned char>& output);

    // The stream as spans that follow one another, each the bytes of its
    // buffer from `from` on: the header (up to the coded data when there
    // are strips), then each strip's coded data with the marker after it.
    // Nothing is copied to join them.
    struct Span
    {
        std::vector<unsigned char> bytes;
        size_t from = 0;
    };
    bool encode(std::vector<Span>& spans);

    const QString& error() const { return error_; }
    // The strips of the last encode (1 for a one-pass encode).
    int stripCount() const { return stripCount_; }
    // The restart interval of the last encode in MCUs, 0 for none.
    int restartInterval() const { return restartInterval_; }

private:
    struct Strip
    {
        std::vector<unsigned char> bytes;
        size_t sofAt = 0;
        size_t sosAt = 0;
        size_t dataAt = 0;
        QString error;
    };

    // joined: the strip goes into a joined stream, so its segments are located.
    bool compressStrip(int first, int count, bool withMarkers, bool joined, Strip& strip) const;
    static bool locateSegments(Strip& strip);

    int height_;
    Setup setup_;
    Markers markers_;
    Rows rows_;
    int stripRows_ = 0;
    QString error_;
    int stripCount_ = 0;
    int restartInterval_ = 0;
};
