#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

#include "ReadImageFailInfo.h"
#include "ReadImageFailReason.h"

// Decodes a PNG file row by row with libpng, for the layouts whose samples a
// row holds as the reader keeps them: 8- or 16-bit RGB, RGB with alpha and
// grey, without a transparency chunk. A whole image is never held here, so a
// file of hundreds of megapixels is read in the memory of its destination.
// Other layouts (palettes, grey with alpha, fewer bits, transparency keys)
// are left to Qt's reader. Interlaced files are taken at 8 bits only, whose
// rows libpng completes in place over its passes.
//
// For a reduced read (every layout), libpng expands the other layouts to the
// grey, RGB or RGB with alpha that Qt's reader makes of them, and refuses
// those that the reader refuses after Qt read them, so that a thumbnail
// shows exactly the files a whole read shows.
class PngRowReader
{
public:
    enum class Layouts { Kept, Every };

    explicit PngRowReader(const QString& path, Layouts layouts = Layouts::Kept);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    // The file's header was read and its layout is one this reader takes.
    bool takes() const { return takes_; }
    // With Layouts::Every, a layout that a whole read refuses: true, with
    // the refusal in reason and info (takes() is false then).
    bool refuses(ReadImageFailReason::Reason& reason, ReadImageFailInfo::Info& info) const;
    int width() const { return width_; }
    int height() const { return height_; }
    // 1 (grey), 3 (RGB) or 4 (RGB and alpha), as decoded.
    int channels() const { return channels_; }
    // 8 or 16, as decoded.
    int bitDepth() const { return bitDepth_; }
    bool interlaced() const { return interlaced_; }
    // The ICC profile of the iCCP chunk as libpng hands it out after its
    // own checks (empty without one), and whether libpng refused the
    // chunk's profile, as the header read found them.
    QByteArray iccProfile() const { return iccProfile_; }
    bool profileRejected() const { return profileRejected_; }
    // Bytes of one row as libpng writes it (16-bit samples big-endian).
    qint64 rowBytes() const { return qint64(width_) * channels_ * (bitDepth_ / 8); }

    // Every row once, top down: row(y) gives the memory libpng writes row y
    // into (rowBytes() long; for an interlaced file the same memory on every
    // pass, holding what the earlier passes wrote), done(y) follows once the
    // row is complete. False, with libpng's words in error(), when the data
    // are damaged or cut short.
    bool decode(const std::function<unsigned char*(int y)>& row, const std::function<void(int y)>& done);
    // Every pixel once, as libpng decodes it, without holding the image: a
    // run of count pixels of row y from column x on, each next one step
    // columns on (interlaced files come pass by pass, each pass's pixels of
    // a row in one run), their samples packed, 16-bit ones in this
    // machine's byte order. A run answered false stops the decode. False
    // when stopped, and as for decode().
    using Pixels = std::function<bool(int y, int x, int step, int count, const unsigned char* samples)>;
    bool decodePixels(const Pixels& pixels);
    QString error() const { return error_; }

    // libpng's state, known to the source file alone.
    struct Decoder;

private:
    // Chooses how a layout Kept leaves out is expanded, or refused, after
    // the header read (Layouts::Every).
    void expandForEveryLayout(int colorType, int depth, bool key);

    QFile file_;
    Decoder* decoder_ = nullptr;
    bool takes_ = false;
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
    int bitDepth_ = 0;
    bool interlaced_ = false;
    QByteArray iccProfile_;
    bool profileRejected_ = false;
    bool refused_ = false;
    ReadImageFailReason::Reason refusalReason_ = ReadImageFailReason::NoReason;
    ReadImageFailInfo::Info refusalInfo_ = ReadImageFailInfo::NoInfo;
    QString error_;
};
