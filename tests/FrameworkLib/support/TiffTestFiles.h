#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "BFImageBuffer.h"

// Small TIFF files and images made in code for the TIFF reader and writer
// tests.
namespace TiffTestFiles
{
// A little-endian classic TIFF with one directory, assembled byte by byte so
// that tests can leave tags out or give them impossible values. The strip
// data follow the header; StripOffsets and StripByteCounts point at them
// unless a test sets those tags itself.
class TiffBuilder
{
public:
    // Width, length, samples, bits per sample for every sample, photometric,
    // one uncompressed strip, contiguous planes.
    static TiffBuilder simple(uint32_t width, uint32_t length, uint16_t samples, uint16_t bits, uint16_t photometric,
                              const QByteArray& pixels);

    TiffBuilder& shorts(uint16_t tag, const std::vector<uint16_t>& values);
    TiffBuilder& longs(uint16_t tag, const std::vector<uint32_t>& values);
    // Raw bytes with a TIFF field type (1 BYTE, 7 UNDEFINED ...).
    TiffBuilder& bytes(uint16_t tag, uint16_t type, const QByteArray& data);
    // Leaves the tag out, StripOffsets and StripByteCounts included.
    TiffBuilder& remove(uint16_t tag);
    TiffBuilder& pixels(const QByteArray& data);

    QByteArray build() const;

private:
    struct Entry {
        uint16_t type = 0;
        uint32_t count = 0;
        QByteArray value;
    };
    std::map<uint16_t, Entry> m_entries;
    std::vector<uint16_t> m_removed;
    QByteArray m_pixels;
};

// An image with a deterministic pattern in every sample (alpha included):
// 8-bit full range, 16-bit full range with maximum 65535, float in [0, 1].
BFImageBufferPtr patternImage(int colorChannels, bool alpha, int bytesPerSample, int width, int height);

// Empty when every sample of both images matches; otherwise where they differ.
QString compareImages(const BFImageBuffer& expected, const BFImageBuffer& actual);

double sampleAt(const BFImageBuffer& image, int x, int y, int channel);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& data);
// The ICC profile stored in the TIFF file at path; empty when it has none
// or cannot be opened.
QByteArray iccProfileOf(const QString& path);

}  // namespace TiffTestFiles
