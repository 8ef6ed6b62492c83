// The capture-field readers, the camera and lens naming, the Nikon lens
// lookup, keywords, dates and their offsets over the metadata of any bytes:
// every reader runs on whatever Exiv2 makes of the input, maker notes
// included.
#include "CameraLensHelpers.h"
#include "CaptureDateTexts.h"
#include "CaptureFieldReaders.h"
#include "FuzzSupport.h"
#include "LensNameResolution.h"
#include "MetaDataIO.h"
#include "MetadataLookup.h"
#include "VirtualPathsFromMetadata.h"
#include "XMPLibInitContainer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    static XMPLibInitContainer xmp;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MetaDataIO::ImagePtr image = OpenExivFromMemory(data, long(size));
    if (!image)
        return 0;
    const Exiv2::ExifData& exif = image->exifData();
    const Exiv2::XmpData& xmp = image->xmpData();
    int flash = 0;
    float number = 0.0f;
    QString text;
    CamNeutral neutral;
    WhiteXY white;
    readFlash(exif, flash);
    readFocusDistance(exif, number);
    readBrightness(exif, number);
    readXmpFocusDistance(xmp, number);
    readXmpBrightness(xmp, number);
    readXmpName(xmp, text);
    readCamNeutral(xmp, neutral);
    readWhiteXY(xmp, white);
    readMetadataField(xmp, exif, image->iptcData(), SA_Title, text);
    readMetadataField(xmp, exif, image->iptcData(), SA_Description, text);
    const QString make = readCameraMaker(xmp, exif);
    // No raw path: the raw decoder has a target of its own.
    readCameraMakeAndModel(xmp, exif, QString());
    for (int version : {-10, -3, 1})
        resolvedLensName(xmp, exif, version, make);
    resolvedLensName(xmp, exif, -10, QStringLiteral("Canon"));
    resolvedLensName(xmp, exif, -10, QStringLiteral("Nikon"));
    nikonLensName(exif);
    // Looking only: the fuzzer must not grow the process-wide keyword tree.
    readVirtualPaths(xmp, image->iptcData(), KeywordRegistration::LookOnly);
    MetaDataIO::ReadImageHash(image.get());
    for (const Exiv2::Xmpdatum& datum : xmp)
        parseMetadataDate(datumText(datum));
    for (const Exiv2::Exifdatum& datum : exif)
        parseMetadataDate(datumText(datum));
    QDateTime instant;
    int offset = 0;
    for (auto which : {CaptureDateTexts::Capture, CaptureDateTexts::Digitized, CaptureDateTexts::Modified})
        CaptureDateTexts::atRecordedOffset(exif, which, instant, offset);
    try {
        // The dates put into metadata made from the file, as exports do.
        Exiv2::ExifData outExif = exif;
        Exiv2::XmpData outXmp = xmp;
        CaptureDateTexts(exif, xmp).apply(outExif, outXmp);
    } catch (const Exiv2::AnyError&) {
        // The writers catch Exiv2's errors the same way.
    }
    return 0;
}
