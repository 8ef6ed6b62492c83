#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "BFImageBuffer.h"

#include <vector>

// Small images and JPEG files made in code for the JPEG reader and writer
// tests.
namespace JpegTestFiles
{

// A smooth RGB (3 channels) or grey (1 channel) 8-bit test image.
BFImageBufferPtr makeImage8(int width, int height, bool grey = false);
// The same picture in 16 bits with the given maximum value.
BFImageBufferPtr makeImage16(int width, int height, int maxValue);

// Mean absolute difference of the colour samples of two 8-bit images of one
// size and channel count; a large number when they differ in layout.
double meanDifference(const BFImageBuffer& a, const BFImageBuffer& b);

struct Marker {
    int code;         // JPEG_APP0 + n, JPEG_COM
    QByteArray data;  // payload without the length
};

struct EncodeOptions {
    int width = 64;
    int height = 48;
    int components = 3;   // 1 grey, 3 RGB, 4 CMYK
    int quality = 90;
    bool progressive = false;
    bool arithmetic = false;  // arithmetic coding in place of Huffman tables
    QList<Marker> markers;
};

// libjpeg's own one-pass decode of a JPEG file's bytes with the given DCT
// method (J_DCT_METHOD); empty when libjpeg gives up, or, with warningsFail,
// when it warns (damaged data, a restart marker out of order).
std::vector<unsigned char> libjpegSamples(const unsigned char* data, size_t size, int dctMethod, bool warningsFail);

// A JPEG written directly with libjpeg, independent of the writer under test.
QByteArray encode(const EncodeOptions& options);

// APP2 payloads of an ICC profile split into chunks; numbers and count as given.
Marker iccChunk(int number, int count, const QByteArray& part);

// The payloads of every marker of code in a JPEG file, in file order, up to
// the start of scan.
QList<QByteArray> markerPayloads(const QByteArray& jpeg, int code);

// An RGB ICC profile whose size is above `atLeast` bytes (long tone curves).
std::vector<unsigned char> largeRgbProfile(size_t atLeast);

bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace JpegTestFiles
