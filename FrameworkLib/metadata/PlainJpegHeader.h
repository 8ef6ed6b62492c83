#pragma once

#include <QtGlobal>

// A JPEG's markers up to its first scan, walked in the bytes the metadata
// read already holds, so that the usual file needs no second header read by
// libjpeg. The walk only vouches: it passes a header that libjpeg reads
// without complaint, with one or three components (grey or colour) and at
// most mostPixels pixels, and gives no verdict on anything else, which the
// caller then checks with libjpeg as before. It passes nothing libjpeg would
// refuse, so every refusal, its kind included, stays libjpeg's.
class PlainJpegHeader
{
public:
    // mostPixels < 0: no pixel limit.
    static bool passes(const unsigned char* data, qint64 size, qint64 mostPixels);
};
