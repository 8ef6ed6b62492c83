// What the JPEG, TIFF and PSD writers put where: the name asked for or the
// next free one, never a file someone else made unless told to replace, and
// XMP whose namespaces the other readers take as they are.

#include "ColorManager.h"
#include "ExternalTools.h"
#include "FilePathString.h"
#include "ImageIO2.h"
#include "ImageSaveOptions.h"
#include "TiffTestFiles.h"
#include "WriteImageResult.h"
#include "XmpNamespaceUris.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

// The type number selects the writer and goes into its options; the extension names the file and
// labels failures.
struct Format
{
    int type;
    const char* extension;
};

const Format kFormats[] = {{3, "jpg"}, {4, "tif"}, {9, "psd"}};

// A file that cannot be opened reads as empty, so the size and text checks fail for a missing file
// as well.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the same small sRGB pattern on each call with a fresh writer, so two calls for one format
// differ only in path, replace flag and source. An empty source takes the plain write; otherwise
// the metadata of the source file goes along.
WriteImageResult writeAs(const Format& format, const QString& path, bool replaceExisting,
                         const QString& source = QString())
{
    ImageSaveOptions options;
    options.fileType = format.type;
    options.replaceExisting = replaceExisting;
    std::shared_ptr<ImageIO2> writer = ImageIO2::createForType(format.type);
    writer->setSaveOptions(options);
    const BFImageBufferPtr image = TiffTestFiles::patternImage(3, false, 1, 24, 16);
    image->organization.SetColorSpace(ColorManager::kSRGB);
    if (source.isEmpty())
        return writer->writeImage(image, path, nullptr);
    return writer->writeImageWithFileMetadata(image, FilePathString(source), {}, path, nullptr);
}

TEST(WrittenFileNames, AFileThatIsThereIsKeptUnlessReplacingWasAsked)
{
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.%1").arg(QLatin1String(format.extension)));
        // Occupies the wanted name before the writer runs. It is closed first, so the text is on
        // disk by then.
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("made by someone else");
        other.close();

        // Without leave to replace, the write still succeeds but moves to the next free name, "out
        // (1).jpg" for "out.jpg", and the result reports that path.
        const WriteImageResult kept = writeAs(format, path, false);
        ASSERT_TRUE(kept.Succeeded());
        EXPECT_EQ(kept.writtenPath, dir.filePath(QStringLiteral("out (1).%1").arg(QLatin1String(format.extension))));
        EXPECT_EQ(contents(path), QByteArray("made by someone else"));
        // The planted text is 20 bytes long, so more than 100 means that a picture was written.
        EXPECT_GT(contents(kept.writtenPath).size(), 100);

        const WriteImageResult replaced = writeAs(format, path, true);
        ASSERT_TRUE(replaced.Succeeded());
        EXPECT_EQ(replaced.writtenPath, path);
        // Same pixels and same format, so replacing must give the same bytes as the write beside
        // it.
        EXPECT_EQ(contents(path), contents(kept.writtenPath));

        // Nothing else, hidden temporaries included.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST(WrittenFileNames, MicrosoftsPhotoNamespaceIsWrittenAsItsReadersWriteIt)
{
    if (!ExternalTools::present(QStringLiteral("convert")) || !ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "convert and exiftool are needed";
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.jpg"));
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "48x32", "gradient:red-blue", source}));
    // Puts a rating into two namespaces, so the packet the writers carry over has Microsoft's
    // among others.
    ASSERT_TRUE(ExternalTools::exiftoolWrite(source, {"-XMP-microsoft:RatingPercent=80", "-XMP-xmp:Rating=4"}));

    // Includes the closing quote, so a namespace with anything after the expected form, such as a
    // further slash, does not match.
    const std::string readers = std::string("xmlns:MicrosoftPhoto=\"") + XmpNamespaceUris::kMicrosoftPhoto + "\"";
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const QString path = dir.filePath(QStringLiteral("out.%1").arg(QLatin1String(format.extension)));
        ASSERT_TRUE(writeAs(format, path, true, source).Succeeded());
        QByteArray packet;
        ASSERT_TRUE(ExternalTools::run("exiftool", {"-b", "-XMP", path}, &packet));
        EXPECT_NE(packet.toStdString().find(readers), std::string::npos) << packet.constData();
        // Looks for the form with the slash under any prefix, which the search above would not
        // notice.
        EXPECT_FALSE(packet.contains("photo/1.0/")) << packet.constData();
        QByteArray percent;
        ASSERT_TRUE(ExternalTools::run("exiftool", {"-s3", "-XMP-microsoft:RatingPercent", path}, &percent));
        EXPECT_EQ(percent.trimmed(), QByteArray("80"));
        QByteArray warning;
        // An empty answer means the tool had nothing to complain about in the written file.
        ASSERT_TRUE(ExternalTools::run("exiftool", {"-s3", "-Warning", path}, &warning));
        EXPECT_EQ(warning.trimmed(), QByteArray());
    }
}

TEST(XmpNamespaceUrisTest, OnlyTheDeclarationOfMicrosoftsNamespaceChangesAndTheLengthStays)
{
    const std::string packet =
        "<rdf:Description xmlns:MicrosoftPhoto=\"http://ns.microsoft.com/photo/1.0/\"\n"
        " xmlns:MicrosoftPhoto='http://ns.microsoft.com/photo/1.0/'>\n"
        " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:MP=\"http://ns.microsoft.com/photo/1.0/\"\n"
        " xmlns:MicrosoftPhoto=\"http://ns.microsoft.com/photo/1.0/t/\" MicrosoftPhoto:Rating=\"80\"/>";
    // Only the first two declarations change: the slash goes and a space after the closing quote
    // makes up for it, with double and single quotes alike. The same address under the prefix MP,
    // the longer one ending in "/t/" and the Rating attribute stay as they are.
    const std::string fixed = XmpNamespaceUris::withReadersForm(packet);
    EXPECT_EQ(fixed,
              "<rdf:Description xmlns:MicrosoftPhoto=\"http://ns.microsoft.com/photo/1.0\" \n"
              " xmlns:MicrosoftPhoto='http://ns.microsoft.com/photo/1.0' >\n"
              " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:MP=\"http://ns.microsoft.com/photo/1.0/\"\n"
              " xmlns:MicrosoftPhoto=\"http://ns.microsoft.com/photo/1.0/t/\" MicrosoftPhoto:Rating=\"80\"/>");
    // With the length unchanged, the text can take the old one's place without moving the bytes
    // behind it.
    EXPECT_EQ(fixed.size(), packet.size());
    // A declaration cut off at the end of the bytes is left alone.
    const std::string cut = "xmlns:MicrosoftPhoto=\"http://ns.microsoft.com/photo/1.0/";
    EXPECT_EQ(XmpNamespaceUris::withReadersForm(cut), cut);
}

} // namespace
