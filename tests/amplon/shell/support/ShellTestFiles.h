#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <lcms2.h>
#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BFImageBuffer.h"

namespace amplon::test {

// Runs a tool (convert, exiftool) and gives its standard output; empty and
// a failed expectation when it does not finish with 0.
inline QByteArray RunTool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray("FAILED: ") + process.readAllStandardError();
    return process.readAllStandardOutput();
}

// One tag of a file as exiftool prints it with -s3 (values as numbers).
inline QString ToolTag(QString const& path, QString const& tag)
{
    return QString::fromUtf8(RunTool(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-n"), tag, path}))
        .trimmed();
}

// A profile's bytes; the profile is closed.
inline QByteArray ProfileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), 0);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// An sRGB profile made by Little CMS with a description of the test's own.
inline QByteArray TestProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", "Shell test profile");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    return ProfileBytes(profile);
}

// sRGB's primaries and white with linear tone curves: a grey of 128 in it
// is about 188 on an sRGB screen.
inline QByteArray LinearLightProfile()
{
    cmsCIExyY const white = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE const primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    return ProfileBytes(profile);
}

// A grey profile of the given gamma.
inline QByteArray GreyProfile(double gamma)
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return ProfileBytes(profile);
}

// A file of the given bytes.
inline QString WriteBytes(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

// A TIFF that ImageMagick makes from raw samples ("gray" or "cmyk", 8 or 16
// bits, 16-bit ones big-endian), with further options before the output.
inline QString RawSamplesTiff(QString const& path, QString const& kind, int width, int height, int depth,
                              QByteArray const& samples, QStringList const& options = {})
{
    QString const raw = WriteBytes(path + QStringLiteral(".raw"), samples);
    QStringList arguments{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width).arg(height),
                          QStringLiteral("-depth"), QString::number(depth), QStringLiteral("-endian"),
                          QStringLiteral("MSB"), kind + QLatin1Char(':') + raw};
    arguments << options << path;
    RunTool(QStringLiteral("convert"), arguments);
    QFile::remove(raw);
    return path;
}

// 16-bit samples as big-endian bytes.
inline QByteArray BigEndian16(std::vector<int> const& samples)
{
    QByteArray bytes;
    for (int v : samples)
    {
        bytes.append(char(v >> 8));
        bytes.append(char(v & 0xff));
    }
    return bytes;
}

// Every sample of one pixel of a buffer, whatever its channel count.
template <typename T>
std::vector<int> SamplesOf(BFImageBuffer const& image, int x, int y)
{
    int const channels = image.pixelStride / int(sizeof(T));
    auto const* p = reinterpret_cast<T const*>(static_cast<char const*>(image.data) + int64_t(y) * image.rowStride) +
                    int64_t(x) * channels;
    return std::vector<int>(p, p + channels);
}

// A 16-bit RGB TIFF holding exactly the given file samples (0 .. 65535).
inline bool WriteRawTiff16(QString const& path, int width, int height, std::vector<uint16_t> const& samples)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    std::vector<uint16_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y)
    {
        std::copy(samples.begin() + ptrdiff_t(y) * width * 3, samples.begin() + ptrdiff_t(y + 1) * width * 3, row.begin());
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
    return true;
}

// Every file sample of a 16-bit RGB TIFF, rows one after another.
inline std::vector<uint16_t> ReadRawTiff16(QString const& path)
{
    std::vector<uint16_t> samples;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return samples;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint16_t> row(size_t(width) * 3);
    for (uint32_t y = 0; y < height; ++y)
    {
        TIFFReadScanline(tiff, row.data(), y, 0);
        samples.insert(samples.end(), row.begin(), row.end());
    }
    TIFFClose(tiff);
    return samples;
}

// Samples of one pixel of an RGB buffer.
template <typename T>
std::vector<int> PixelOf(BFImageBuffer const& image, int x, int y)
{
    auto const* p = reinterpret_cast<T const*>(static_cast<char const*>(image.data) + int64_t(y) * image.rowStride) +
                    int64_t(x) * (image.pixelStride / int(sizeof(T)));
    return {int(p[0]), int(p[1]), int(p[2])};
}

inline QByteArray FileBytes(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace amplon::test
