// The metadata an export takes from its source: the image file's own with
// its sidecar merged in, over a JPEG made by ImageMagick and tagged by
// exiftool.
#include "BFXmpPathInfo.h"
#include "ConsoleLines.h"
#include "ExternalTools.h"
#include "OutputMetadata.h"
#include "XMPLibInitContainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "XmpPacketText.h"

namespace {

const QByteArray& kHead = XmpPacketText::head;
const QByteArray& kTail = XmpPacketText::tail;

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A sidecar over a bound is refused for good: the export takes the image's
// own metadata at once, and one line says why the sidecar is not merged.
// One within the bounds is merged.
TEST(OutputMetadata, ASidecarOverABoundIsNotMergedAndSaidSoOnce)
{
    if (!ExternalTools::present("convert") || !ExternalTools::present("exiftool"))
        GTEST_SKIP() << "convert and exiftool are needed";
    static XMPLibInitContainer xmp;
    QTemporaryDir dir;
    const QString image = dir.filePath("photo.jpg");
    ASSERT_TRUE(ExternalTools::run("convert", { "-size", "16x12", "xc:gray", image }));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(image, { "-Artist=Someone" }));
    const FilePathString file(image);
    const QString sidecar = BFXmpPathInfo::xmpPathForVersion(file, BFXmpPathInfo::XmpCurrentVersion).toString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sidecar).absolutePath()));

    QByteArray names;
    for (int i = 0; i < 5001; ++i)
        names += "<my:p" + QByteArray::number(i) + "/>";
    ASSERT_TRUE(writeAll(sidecar, kHead + names + kTail));
    ConsoleLines console;
    QString failure;
    const MetaDataIO::ImagePtr refused = OpenImageWithSidecar(file, &failure);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(failure.isEmpty());
    EXPECT_NE(refused->exifData().findKey(Exiv2::ExifKey("Exif.Image.Artist")), refused->exifData().end());
    EXPECT_EQ(console.count(sidecar), 1) << console.text().toStdString() << sidecar.toStdString();
    EXPECT_EQ(console.count("the sidecar " + sidecar +
                            " is not merged: the sidecar names more than 5000 distinct properties"),
              1);

    ASSERT_TRUE(writeAll(sidecar, kHead + "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour</rdf:li>"
                                          "</rdf:Alt></dc:title>" + kTail));
    const MetaDataIO::ImagePtr merged = OpenImageWithSidecar(file);
    ASSERT_TRUE(merged);
    const auto title = merged->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.title"));
    ASSERT_NE(title, merged->xmpData().end());
    EXPECT_EQ(title->toString(0), "Harbour");
}

// An image whose own XMP does not parse is still exported with its Exif;
// one line says the output carries none of that XMP.
TEST(OutputMetadata, AnImageWhoseXmpDoesNotParseIsExportedWithoutIt)
{
    if (!ExternalTools::present("convert") || !ExternalTools::present("exiftool"))
        GTEST_SKIP() << "convert and exiftool are needed";
    static XMPLibInitContainer xmp;
    QTemporaryDir dir;
    const QString image = dir.filePath("photo.jpg");
    const QString packet = dir.filePath("packet.xmp");
    ASSERT_TRUE(writeAll(packet, kHead + "<dc:creator>" + kTail));
    ASSERT_TRUE(ExternalTools::run("convert", { "-size", "16x12", "xc:gray", image }));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(image, { "-Artist=Someone", "-xmp<=" + packet }));
    ConsoleLines console;
    const MetaDataIO::ImagePtr opened = OpenImageWithSidecar(FilePathString(image));
    ASSERT_TRUE(opened);
    EXPECT_NE(opened->exifData().findKey(Exiv2::ExifKey("Exif.Image.Artist")), opened->exifData().end());
    EXPECT_TRUE(opened->xmpData().empty());
    EXPECT_EQ(console.count("the output of " + image +
                            " carries none of the file's own XMP: its XMP packet does not parse"),
              1);
}
