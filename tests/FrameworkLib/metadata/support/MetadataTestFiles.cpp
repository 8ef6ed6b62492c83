/*
 * Makes images, JPEG bytes, byte patterns and an ICC profile in memory, and reads files back
 * through Exiv2 or the exiftool program. jpegOf encodes the image that solidImage fills, and
 * exiftoolTags parses the output that runTool captures. No state is kept between calls. openFile,
 * runTool and exiftoolTags report failure as null, false and an empty object, so callers have to
 * check the result.
 */
#include "MetadataTestFiles.h"

#include "JpegImageIO2.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop
#include <lcms2.h>

namespace MetadataTestFiles
{

BFImageBufferPtr solidImage(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1000);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, width, height), 1);
    const unsigned char rgb[3] = {r, g, b};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<unsigned char>(*image, x, y, c) = rgb[c];
    return image;
}

QByteArray pattern(qint64 size)
{
    QByteArray bytes(int(size), '\0');
    // Neighbouring bytes differ by 31 or 32 modulo 251. The i / 7 term stops the run from
    // repeating every 251 bytes: offset 0 gives 0, but offset 251 gives 35.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31 + i / 7) % 251);
    return bytes;
}

QByteArray jpegOf(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    QByteArray bytes;
    JpegImageIO2::encodeJpegToMemory(bytes, solidImage(width, height, r, g, b), 90);
    return bytes;
}

std::unique_ptr<Exiv2::Image> openFile(const QString& path)
{
    try {
        // release() hands ownership over whichever smart pointer type Exiv2's factory returns.
        std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()).release());
        if (image)
            image->readMetadata();
        return image;
    } catch (...) {
        // Exiv2 throws from open or from readMetadata; both end here as null.
        return nullptr;
    }
}

QByteArray otherRgbProfile()
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    const cmsCIExyY white = {0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    // With a null buffer, lcms only reports the size needed; the second call fills the bytes.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    // The three curve entries are one pointer, so it is freed once.
    cmsFreeToneCurve(gamma);
    return bytes;
}

double channelMean(const BFImageBuffer& image, int c)
{
    double sum = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            sum += *TypedSample<unsigned char>(image, x, y, c);
    // The cast comes before the product, which therefore cannot overflow int. An image without
    // pixels gives 0 / 0, NaN.
    return sum / (double(image.Width()) * image.Height());
}

bool runTool(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.start(program, arguments);
    // The wait also fails when the program cannot start or takes over 60 seconds. *output is then
    // left untouched.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

QJsonObject exiftoolTags(const QString& path, bool numbers)
{
    QStringList arguments{QStringLiteral("-j"), QStringLiteral("-G1")};
    if (numbers)
        arguments << QStringLiteral("-n");
    QByteArray output;
    if (!runTool(QStringLiteral("exiftool"), arguments << path, &output))
        return QJsonObject();
    // exiftool prints an array with one object per file. Output that is not JSON parses to an
    // empty array, and so to an empty object.
    const QJsonArray rows = QJsonDocument::fromJson(output).array();
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

} // namespace MetadataTestFiles
