// Trimming the metadata of exported files, and the thumbnails they get.
#include <gtest/gtest.h>

#include "ApplyExportMetadataOptions.h"
#include "ImageIO2.h"
#include "ImageSaveOptions.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "OutputMetadata.h"
#include "VirtualPathsPoolPrivate.h"
#include "XMPLibInitContainer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <set>
#include <string>

using namespace MetadataTestFiles;

namespace {

// Gives the tests an in-memory JPEG whose Exif, IPTC and XMP hold known values, runs the export's
// metadata functions on it and compares the keys and values left behind. A derived fixture swaps
// the IPTC and XMP for hierarchical keywords plus one collection path. ApplyExportMetadataOptions
// changes the image in place, so a test that needs a second pass calls SetUp() again first. The
// keyword tests also share the static virtual-path pool, which is reset before and after each of
// them.
class ExportMetadataTest : public ::testing::Test
{
protected:
    // The function-local static is built on the first call and lives until the process exits, so
    // the derived suite, which calls this again, reuses the same object.
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    void SetUp() override
    {
        jpeg_ = jpegOf(8, 8, 1, 2, 3);
        image_ = OpenExivFromMemory(reinterpret_cast<const unsigned char*>(jpeg_.constData()), jpeg_.size());
        ASSERT_TRUE(image_);
        Exiv2::ExifData& exif = image_->exifData();
        exif["Exif.Image.Copyright"] = "(c) Ann";
        exif["Exif.Image.Artist"] = "Ann";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = Exiv2::URational(10, 1);
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"] = Exiv2::URational(20, 1);
        exif["Exif.GPSInfo.GPSDestLatitude"] = Exiv2::URational(11, 1);
        exif["Exif.GPSInfo.GPSDestLongitude"] = Exiv2::URational(21, 1);
        exif["Exif.GPSInfo.GPSAreaInformation"] = "somewhere";
        exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(300, 1);
        // Three rationals, hour, minute and second: 12:00:00. Together with the altitude it is GPS
        // data that does not give the position, and it has to outlive the removal of the location.
        exif["Exif.GPSInfo.GPSTimeStamp"] = "12/1 0/1 0/1";
        // Three, one and two digits, to cover both sides of the two-digit limit that the
        // full-metadata test expects.
        exif["Exif.Photo.SubSecTime"] = "123";
        exif["Exif.Photo.SubSecTimeOriginal"] = "5";
        exif["Exif.Photo.SubSecTimeDigitized"] = "12";
        Exiv2::IptcData& iptc = image_->iptcData();
        iptc["Iptc.Application2.Copyright"] = "(c) Ann";
        iptc["Iptc.Application2.Byline"] = "Ann";
        iptc["Iptc.Application2.Credit"] = "Agency";
        iptc["Iptc.Application2.Keywords"] = "lion";
        Exiv2::XmpData& xmp = image_->xmpData();
        xmp["Xmp.dc.rights"] = "(c) Ann";
        xmp["Xmp.dc.creator"] = "Ann";
        xmp["Xmp.dc.title"] = "Title";
        xmp["Xmp.dc.subject"] = "lion";
        xmp["Xmp.exif.GPSLatitude"] = "10,0.0N";
        // The array and a field inside its first element are separate XMP keys, so a removal that
        // matched the array's key alone would leave the field behind.
        xmp["Xmp.brackenfoldlumivane.virtualcopies"] = "";
        xmp["Xmp.brackenfoldlumivane.virtualcopies[1]/stVC:name"] = "Copy 1";
        xmp["Xmp.brackenfoldlumivane.name"] = "kept";
    }

    // Merges the keys of the three containers into one set. Order and repeats do not matter, and a
    // test can compare the whole result with an expected list, which also catches keys that should
    // have gone.
    std::set<std::string> keys() const
    {
        std::set<std::string> all;
        for (const auto& d : image_->exifData())
            all.insert(d.key());
        for (const auto& d : image_->iptcData())
            all.insert(d.key());
        for (const auto& d : image_->xmpData())
            all.insert(d.key());
        return all;
    }

    bool has(const char* key) const { return keys().count(key) > 0; }

    QByteArray jpeg_;
    MetaDataIO::ImagePtr image_;
};

// Compares the complete key set for each mode, so one leftover key fails as surely as a missing
// one. The contact mode adds the IPTC credit and the XMP creator, but not the Exif artist or the
// IPTC byline.
TEST_F(ExportMetadataTest, ReducedModesKeepTheirKeysOnly)
{
    struct Case {
        int mode;
        std::set<std::string> kept;
    } cases[] = {
        {ExportMetadataOptions::NoMetadata, {}},
        {ExportMetadataOptions::CopyrightOnly, {"Exif.Image.Copyright", "Iptc.Application2.Copyright", "Xmp.dc.rights"}},
        {ExportMetadataOptions::CopyrightAndContact,
         {"Exif.Image.Copyright", "Iptc.Application2.Copyright", "Iptc.Application2.Credit", "Xmp.dc.rights",
          "Xmp.dc.creator"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The previous mode has already stripped the image; without a fresh one, the contact mode
        // would find its credit and creator gone.
        SetUp();
        ExportMetadataOptions options;
        options.includeMetadata = c.mode;
        ApplyExportMetadataOptions(*image_, options);
        EXPECT_EQ(keys(), c.kept);
    }
}

// Leaves includeMetadata at its default and asks only for the location to go. The virtual copies
// and the third sub-second digit disappear without any option asking for it.
TEST_F(ExportMetadataTest, AllMetadataLosesLocationVirtualCopiesAndLongSubSeconds)
{
    ExportMetadataOptions options;
    options.removeLocation = true;
    ApplyExportMetadataOptions(*image_, options);
    for (const char* gone : {"Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", "Exif.GPSInfo.GPSLongitude",
                             "Exif.GPSInfo.GPSLongitudeRef", "Exif.GPSInfo.GPSDestLatitude",
                             "Exif.GPSInfo.GPSDestLongitude", "Exif.GPSInfo.GPSAreaInformation",
                             "Xmp.exif.GPSLatitude", "Xmp.brackenfoldlumivane.virtualcopies",
                             "Xmp.brackenfoldlumivane.virtualcopies[1]/stVC:name"})
        EXPECT_FALSE(has(gone)) << gone;
    for (const char* kept : {"Exif.GPSInfo.GPSAltitude", "Exif.GPSInfo.GPSTimeStamp", "Exif.Image.Artist",
                             "Iptc.Application2.Keywords", "Xmp.dc.subject", "Xmp.brackenfoldlumivane.name"})
        EXPECT_TRUE(has(kept)) << kept;
    // operator[] on Exiv2 data adds an empty entry for a missing key, so a lost value shows up as
    // a failed comparison here, not as an exception. That is also why presence is tested with
    // has() and not this way.
    Exiv2::ExifData& exif = image_->exifData();
    // Cut to the first two digits: "123" becomes "12", while "5" and "12" are short enough to stay
    // as they are.
    EXPECT_EQ(exif["Exif.Photo.SubSecTime"].toString(), "12");
    EXPECT_EQ(exif["Exif.Photo.SubSecTimeOriginal"].toString(), "5");
    EXPECT_EQ(exif["Exif.Photo.SubSecTimeDigitized"].toString(), "12");
    // The fixture sets no orientation, so this property is written by the call itself; 1 is the
    // upright orientation.
    EXPECT_EQ(image_->xmpData()["Xmp.tiff.Orientation"].toString(), "1");

    // Without the option the position stays.
    SetUp();
    ApplyExportMetadataOptions(*image_, ExportMetadataOptions());
    EXPECT_TRUE(has("Exif.GPSInfo.GPSLatitude"));
}

// With keywordSetsToRemove left empty, removeKeywords takes all keywords. The title stands for
// descriptive XMP that must not go with them.
TEST_F(ExportMetadataTest, RemovingKeywordsOfAllSets)
{
    ExportMetadataOptions options;
    options.removeKeywords = true;
    ApplyExportMetadataOptions(*image_, options);
    EXPECT_FALSE(has("Iptc.Application2.Keywords"));
    EXPECT_FALSE(has("Xmp.dc.subject"));
    EXPECT_TRUE(has("Xmp.dc.title"));
}

// The keywords an exported file carries, in all three forms.
class ExportKeywordsTest : public ExportMetadataTest
{
protected:
    // The base runs first because it creates image_. Clearing IPTC and XMP then drops the base's
    // "lion" keyword, so the lists the tests expect come from the two hierarchical entries alone.
    void SetUp() override
    {
        ExportMetadataTest::SetUp();
        VirtualPathsPoolPrivate::reset();
        image_->iptcData().clear();
        Exiv2::XmpData& xmp = image_->xmpData();
        xmp.clear();
        Exiv2::XmpArrayValue hierarchy(Exiv2::xmpBag);
        // On an array value, read() appends an item and does not replace the earlier ones, so the
        // bag ends up with two keywords.
        hierarchy.read("Animals|Cats");
        hierarchy.read("Places|Paris");
        xmp.add(Exiv2::XmpKey("Xmp.lr.hierarchicalSubject"), &hierarchy);
        Exiv2::XmpArrayValue own(Exiv2::xmpBag);
        own.read("coll:||Best|");
        xmp.add(Exiv2::XmpKey("Xmp.brackenfoldlumivane.virtualpaths"), &own);
    }
    // The pool outlives the fixture, so a preset inserted by one test, such as "Pets", would
    // otherwise still be there for the next.
    void TearDown() override { VirtualPathsPoolPrivate::reset(); }

    // Collects the items of each XMP datum with this key and sorts them, so tests do not depend on
    // the order in which they were written. A missing key gives an empty list.
    QStringList items(const char* key) const
    {
        QStringList texts;
        for (const Exiv2::Xmpdatum& datum : image_->xmpData()) {
            if (datum.key() != key)
                continue;
            // A bag is a single datum with several values; count() and the indexed toString() take
            // it apart, where a plain toString() would join the items into one string.
            for (long i = 0; i < datum.count(); ++i)
                texts << QString::fromStdString(datum.toString(i));
        }
        texts.sort();
        return texts;
    }
};

// One source form yields three: "Animals|Cats" stays as the hierarchical subject, its last level
// "Cats" becomes the flat subject, and the full path is written as "kywd:||Animals|Cats|". The
// source's collection path is missing from the result because carryCollections is off by default.
TEST_F(ExportKeywordsTest, KeywordsAreWrittenAgainAndCollectionsOnlyWhenCarried)
{
    ExportMetadataOptions options;
    ApplyExportMetadataOptions(*image_, options);
    EXPECT_EQ(items("Xmp.dc.subject"), (QStringList{"Cats", "Paris"}));
    EXPECT_EQ(items("Xmp.lr.hierarchicalSubject"), (QStringList{"Animals|Cats", "Places|Paris"}));
    EXPECT_EQ(items("Xmp.brackenfoldlumivane.virtualpaths"),
              (QStringList{"kywd:||Animals|Cats|", "kywd:||Places|Paris|"}));
    // Reading the file's keywords added none to the catalog.
    EXPECT_TRUE(VirtualPathsPoolPrivate::paths(VirtualPath::KeywordScheme, QString()).isEmpty());

    // Brings the collection path back, which the first call removed. The second pass then shows
    // that removing keywords and carrying collections are independent.
    SetUp();
    options.carryCollections = true;
    options.removeKeywords = true;
    ApplyExportMetadataOptions(*image_, options);
    EXPECT_TRUE(items("Xmp.dc.subject").isEmpty());
    EXPECT_EQ(items("Xmp.brackenfoldlumivane.virtualpaths"), QStringList{"coll:||Best|"});
}

TEST_F(ExportKeywordsTest, KeywordSetsRemoveTheirOwnKeywordsOnly)
{
    const VirtualPath cats(VirtualPath::KeywordScheme, QStringList{QStringLiteral("Animals"), QStringLiteral("Cats")});
    // The options name keyword sets by name alone, so the set has to be in the pool for its paths
    // to be found.
    ASSERT_TRUE(VirtualPathsPoolPrivate::insertPreset(
        VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("Pets"), {cats})));
    ExportMetadataOptions options;
    options.removeKeywords = true;
    // A name the pool does not know must remove nothing. A non-empty list also narrows
    // removeKeywords: "Cats" goes as a member of "Pets", while "Paris" stays.
    options.keywordSetsToRemove = QStringList{QStringLiteral("Pets"), QStringLiteral("No such set")};
    ApplyExportMetadataOptions(*image_, options);
    EXPECT_EQ(items("Xmp.dc.subject"), QStringList{"Paris"});
    EXPECT_EQ(items("Xmp.lr.hierarchicalSubject"), QStringList{"Places|Paris"});
}

TEST_F(ExportMetadataTest, SaveOptionsMapOntoExportOptions)
{
    ImageSaveOptions save;
    save.metadataStripping = 2;
    save.stripGps = true;
    save.keywordStrip = true;
    save.keywordStripSets = QStringList{QStringLiteral("Animals")};
    const ExportMetadataOptions options = ExportMetadataOptions::fromSaveOptions(save);
    EXPECT_EQ(options.includeMetadata, ExportMetadataOptions::CopyrightOnly);
    EXPECT_TRUE(options.removeLocation);
    EXPECT_TRUE(options.removeKeywords);
    EXPECT_EQ(options.keywordSetsToRemove, QStringList{QStringLiteral("Animals")});
    EXPECT_FALSE(options.carryCollections);
    save.keepCollections = true;
    EXPECT_TRUE(ExportMetadataOptions::fromSaveOptions(save).carryCollections);
}

// The export's choice to keep collections reaches the exported file's
// metadata: the collection path goes with the keywords only when chosen.
TEST_F(ExportKeywordsTest, KeptCollectionsTravelFromTheSaveOptions)
{
    for (const bool keep : {false, true}) {
        // Needed in each pass: the first one, with keep false, drops the collection path, and the
        // second would have nothing left to keep.
        SetUp();
        ImageSaveOptions save;
        save.keepCollections = keep;
        ApplyExportMetadataOptions(*image_, ExportMetadataOptions::fromSaveOptions(save));
        const QStringList own = items("Xmp.brackenfoldlumivane.virtualpaths");
        EXPECT_EQ(own.contains(QStringLiteral("coll:||Best|")), keep) << own.join(' ').toStdString();
        EXPECT_TRUE(own.contains(QStringLiteral("kywd:||Animals|Cats|")));
    }
}

// Every IPTC datum reaches the XMP in its XMP form: the keywords as
// "Xmp.dc.subject", what only IPTC held (the city) as its XMP property. A
// value the XMP holds already stays: it carries the catalog's edits.
TEST_F(ExportMetadataTest, IptcIsMirroredIntoXmpWithoutReplacingIt)
{
    Exiv2::IptcData& iptc = image_->iptcData();
    // The city exists in IPTC alone and must be copied. The object name competes with the "Title"
    // that the fixture put into Xmp.dc.title and must lose.
    iptc["Iptc.Application2.City"] = "Lyon";
    iptc["Iptc.Application2.ObjectName"] = "Old title";
    ApplyExportMetadataOptions(*image_, ExportMetadataOptions());
    const Exiv2::XmpData& xmp = image_->xmpData();
    const auto city = xmp.findKey(Exiv2::XmpKey("Xmp.photoshop.City"));
    ASSERT_NE(city, xmp.end());
    EXPECT_EQ(city->toString(), "Lyon");
    const auto title = xmp.findKey(Exiv2::XmpKey("Xmp.dc.title"));
    ASSERT_NE(title, xmp.end());
    // The title is a language alternative; the index asks for the bare text, whereas toString()
    // without one would put the language qualifier in front.
    EXPECT_EQ(title->toString(0), "Title");
    const auto subject = xmp.findKey(Exiv2::XmpKey("Xmp.dc.subject"));
    ASSERT_NE(subject, xmp.end());
    EXPECT_EQ(subject->toString(), "lion");
}

// Builds one Photoshop image resource: signature, two-byte id, empty padded name, four-byte length
// and data, with the numbers in big-endian order. "iptc!" gives 12 header bytes, 5 of data and 1
// of padding, 18 in all.
QByteArray resourceBlock(int id, const QByteArray& data)
{
    QByteArray block("8BIM");
    block.append(char(id >> 8)).append(char(id & 0xff));
    block.append('\0').append('\0');  // empty name, padded
    const int size = data.size();
    block.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    block.append(data);
    // Data is padded to an even length, but the length field keeps the unpadded size, here 5 and
    // not 6.
    if (size % 2)
        block.append('\0');
    return block;
}

TEST_F(ExportMetadataTest, ThumbnailsReplaceTheSourcesOwn)
{
    ThumbnailDataList thumbnails;
    // Widths of 16, 17 and 18 make the thumbnails distinguishable, so a wrong choice or order
    // shows in the comparison.
    for (int i = 0; i < 3; ++i)
        thumbnails.append(ThumbnailData{16 + i, 16, jpegOf(16 + i, 16, 0, 200, 0)});

    // TIFF: the source's other resources first, its stale thumbnail dropped.
    const QByteArray other = resourceBlock(0x0404, QByteArray("iptc!"));
    const QByteArray sourceResources = other + resourceBlock(0x040c, QByteArray("old thumbnail"));
    Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte*>(sourceResources.constData()), sourceResources.size(),
                           Exiv2::invalidByteOrder, Exiv2::undefined);
    image_->exifData().add(Exiv2::ExifKey("Exif.Image.ImageResources"), &value);
    const QByteArray oldThumb = jpegOf(8, 8, 0, 0, 0);
    // Plants an Exif thumbnail as well, so that the TIFF pass can show it is removed and not
    // merely absent.
    Exiv2::ExifThumb(image_->exifData())
        .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(oldThumb.constData()), oldThumb.size());
    FinishOutputMetadata(image_.get(), thumbnails, true);
    EXPECT_EQ(Exiv2::ExifThumbC(image_->exifData()).copy().size_, 0);
    const auto it = image_->exifData().findKey(Exiv2::ExifKey("Exif.Image.ImageResources"));
    ASSERT_NE(it, image_->exifData().end());
    QByteArray written(int(it->size()), '\0');
    it->copy(reinterpret_cast<Exiv2::byte*>(written.data()), Exiv2::invalidByteOrder);
    // The blocks must match byte for byte: the foreign resource unchanged, then the three
    // thumbnails in list order, each appended by encode8BIM.
    QByteArray expected = other;
    for (const ThumbnailData& t : thumbnails)
        ImageIO2::encode8BIM(t.jpegData, t.width, t.height, expected);
    EXPECT_EQ(written, expected);

    // JPEG: the first thumbnail only, at 300 dpi.
    SetUp();
    FinishOutputMetadata(image_.get(), thumbnails, false);
    const Exiv2::DataBuf thumb = Exiv2::ExifThumbC(image_->exifData()).copy();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(thumb.pData_), thumb.size_), thumbnails.first().jpegData);
    EXPECT_EQ(image_->exifData()["Exif.Thumbnail.XResolution"].toString(), "300/1");
    // Unit 2 means inches, which makes the 300/1 above dots per inch.
    EXPECT_EQ(image_->exifData()["Exif.Thumbnail.ResolutionUnit"].toString(), "2");
    EXPECT_FALSE(has("Exif.Image.ImageResources"));

    // A null image must be tolerated; the check is that the call returns.
    FinishOutputMetadata(nullptr, thumbnails, true);
}

TEST_F(ExportMetadataTest, OwnLensAndLayerData)
{
    image_->xmpData()["Xmp.brackenfoldlumivane.lens"] = "50mm f/1.8";
    CopyOwnLensToExif(image_->xmpData(), image_->exifData());
    EXPECT_EQ(image_->exifData()["Exif.Photo.LensModel"].toString(), "50mm f/1.8");

    Exiv2::DataValue layers(reinterpret_cast<const Exiv2::byte*>("layers"), 6);
    // ExifData::add() does not look for an existing key, so adding the tag again makes a true
    // duplicate, which a removal that stops at the first match would leave behind.
    image_->exifData().add(Exiv2::ExifKey(0x935c, "Photo"), &layers);
    // Every copy goes, also one in another directory.
    image_->exifData().add(Exiv2::ExifKey(0x935c, "Photo"), &layers);
    image_->exifData().add(Exiv2::ExifKey(0x935c, "Image"), &layers);
    RemoveImageSourceData(image_->exifData());
    // Compares the tag number and not the key, so an entry in any directory is caught.
    for (const auto& d : image_->exifData())
        EXPECT_NE(d.tag(), 0x935c);
}

// A DNG's own tags go; its serial number and lens range move to their Exif
// tags unless the source has those already, whose values stay.
TEST_F(ExportMetadataTest, RawOnlyTagsGoAndTheirDescriptionStays)
{
    Exiv2::ExifData& exif = image_->exifData();
    exif["Exif.Image.DNGVersion"] = Exiv2::UShortValue(1);
    exif["Exif.Image.WhiteLevel"] = uint32_t(4095);
    exif["Exif.Image.CFARepeatPatternDim"] = uint16_t(2);
    exif["Exif.Image.SubIFDs"] = uint32_t(1234);
    exif["Exif.SubImage1.ImageWidth"] = uint32_t(64);
    exif["Exif.Image.CameraSerialNumber"] = std::string("SN 1");
    exif["Exif.Image.LensInfo"] = Exiv2::URational(50, 1);
    // The source has its own lens specification, so LensInfo's 50 must be dropped and 35 kept. It
    // has no body serial number, so "SN 1" moves there.
    exif["Exif.Photo.LensSpecification"] = Exiv2::URational(35, 1);
    RemoveRawOnlyTags(exif);
    for (const char* gone : {"Exif.Image.DNGVersion", "Exif.Image.WhiteLevel", "Exif.Image.CFARepeatPatternDim",
                             "Exif.Image.SubIFDs", "Exif.SubImage1.ImageWidth", "Exif.Image.CameraSerialNumber",
                             "Exif.Image.LensInfo"})
        EXPECT_EQ(exif.findKey(Exiv2::ExifKey(gone)), exif.end()) << gone;
    EXPECT_EQ(exif["Exif.Photo.BodySerialNumber"].toString(), "SN 1");
    EXPECT_EQ(exif["Exif.Photo.LensSpecification"].toString(), "35/1");
    EXPECT_EQ(exif["Exif.Image.Artist"].toString(), "Ann");
}

} // namespace
