#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

// Decodes a PNG file row by row with libpng, for the layouts whose samples a
// row holds as the reader keeps them: 8- or 16-bit RGB, RGB with alpha and
// grey, without a transparency chunk. A whole image is never held here, so a
// file of hundreds of megapixels is read in the memory of its destination.
// Other layouts (palettes, grey with alpha, fewer bits, transparency keys)
// are left to Qt's reader. Interlaced files are taken at 8 bits only, whose
// rows libpng completes in place over its passes.
class PngRowReader
{
public:
    explicit PngRowReader(const QString& path);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    // The file's header was read and its layout is one this reader takes.
    bool takes() const { return takes_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // 1 (grey), 3 (RGB) or 4 (RGB and alpha).
    int channels() const { return channels_; }
    // 8 or 16.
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
    QString error() const { return error_; }

    // libpng's state, known to the source file alone.
    struct Decoder;

private:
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
    QString error_;
};
