// Virtual copies stored in a sidecar, read back from a literal XMP file as
// Exiv2 parses it.
#include <gtest/gtest.h>

#include "ImageMediaItem.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "VirtualCopiesFromSidecar.h"
#include "XMPLibInitContainer.h"

#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// Wraps the fields of one copy as an array entry with a structure inside. The text goes in as raw
// XML without escaping, so callers must pass well-formed elements.
QString copy(const char* fields)
{
    return QStringLiteral("<rdf:li rdf:parseType=\"Resource\">%1</rdf:li>").arg(QString::fromUtf8(fields));
}

// Puts the entries into one ordered array in a complete XMP packet. Their order in the list is
// their stored order, which is what the tests on the reversed result rely on.
QByteArray sidecarWithCopies(const QStringList& entries)
{
    return QStringLiteral(
               "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
               "<rdf:Description rdf:about=\"\" xmlns:brackenfoldlumivane=\"http://ns.lumivane.com/lumivane#\" "
               "xmlns:stVC=\"http://ns.lumivane.com/sType/virtualcopies#\">\n"
               "<brackenfoldlumivane:virtualcopies><rdf:Seq>%1</rdf:Seq></brackenfoldlumivane:virtualcopies>\n"
               "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>\n")
        .arg(entries.join(QString()))
        .toUtf8();
}

class VirtualCopiesFromSidecar : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    // Writes the sidecar, opens it through Exiv2 and returns the copies. The checks are EXPECT
    // because a fatal ASSERT cannot be used in a function that returns a value; an image that did
    // not open therefore gives an empty list, and the caller's size check stops the test.
    MediaList read(const QByteArray& sidecar)
    {
        const QString path = dir_.filePath(QStringLiteral("a.xmp"));
        EXPECT_TRUE(MetadataTestFiles::writeFile(path, sidecar));
        MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(path);
        EXPECT_TRUE(image);
        return image ? readVirtualCopies(image->xmpData(), master_) : MediaList();
    }

    // Casting to a reference throws if the item has another type, so a wrong type fails the test
    // instead of giving a null pointer.
    static const ImageMediaItem& image(const MediaItemPtr& item) { return dynamic_cast<const ImageMediaItem&>(*item); }

    QTemporaryDir dir_;
    // The master lies at 600 x 400 with orientation 1. Copies start from its values, so a copy
    // without its own orientation is expected to have the same size.
    MediaItemPtr master_ = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
};

TEST_F(VirtualCopiesFromSidecar, LastStoredCopyComesFirstWithItsFieldsInRange)
{
    const MediaList copies = read(sidecarWithCopies(
        {copy("<stVC:name>First</stVC:name><stVC:rating>7</stVC:rating><stVC:pickflag>3</stVC:pickflag>"
              "<stVC:label>purple</stVC:label><stVC:title>T1</stVC:title>"),
         copy("<stVC:name>Second</stVC:name><stVC:rating>-2</stVC:rating><stVC:pickflag>2</stVC:pickflag>"
              "<stVC:orientation>6</stVC:orientation><stVC:renderparams>x</stVC:renderparams>"
              "<stVC:editedcapturetime>2024-05-06T07:08:09Z</stVC:editedcapturetime>")}));
    ASSERT_EQ(copies.size(), 2);
    // The entry stored last is at index 0, so the names are swapped against the order in the
    // sidecar above.
    const ImageMediaItem& second = image(copies[0]);
    const ImageMediaItem& first = image(copies[1]);
    EXPECT_EQ(second.metadata().name, QStringLiteral("Second"));
    // Ratings are moved to the nearer end of 0 to 5: -2 becomes 0 and 7 becomes 5. A pick flag out
    // of range is not moved to the nearest value but dropped: 3 becomes 0, while 2 is kept.
    EXPECT_EQ(second.starRating(), 0);
    EXPECT_EQ(second.pickFlag(), 2);
    EXPECT_EQ(second.orientation(), 6);
    // Orientation 6 is a quarter turn, so the master's 600 x 400 becomes 400 x 600.
    EXPECT_EQ(second.imageSize(), QSize(400, 600));
    EXPECT_EQ(second.metadata().editedCaptureTime, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    // Edit parameters without their history leave the default edit.
    EXPECT_EQ(second.history().stepCount(), image(master_).history().stepCount());
    EXPECT_EQ(first.metadata().name, QStringLiteral("First"));
    EXPECT_EQ(first.metadata().title, QStringLiteral("T1"));
    EXPECT_EQ(first.starRating(), 5);
    EXPECT_EQ(first.pickFlag(), 0);
    // The label was stored in lower case and comes back in the spelling that the program uses.
    EXPECT_EQ(first.colorLabel(), QStringLiteral("Purple"));
    EXPECT_EQ(first.imageSize(), QSize(600, 400));
    // Each copy needs an id of its own but shares the master's master id, which ties it to the
    // same file.
    for (const MediaItemPtr& item : copies) {
        EXPECT_NE(item->id(), master_->id());
        EXPECT_EQ(item->masterId(), master_->masterId());
        EXPECT_TRUE(item->isVirtualCopy());
    }
}

TEST_F(VirtualCopiesFromSidecar, CountingStopsAtTheFirstMissingEntry)
{
    // XMP data without the array gives an empty list, not an error.
    EXPECT_TRUE(readVirtualCopies(Exiv2::XmpData(), master_).isEmpty());
    const MediaList copies = read(sidecarWithCopies({copy("<stVC:name>Only</stVC:name>")}));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(image(copies[0]).metadata().name, QStringLiteral("Only"));
}

// A hostile sidecar cannot fill the catalog: 1001 stored copies give the
// first 1000 (the last of them first), and 11 keywords each would be 11000
// paths, of which the 10000 of the first copies read are kept: the copies
// read first (stored 1000 down to 92, 909 copies, 9999 paths) take 11 each,
// copy 91 takes the one left and copies 90..1 take none.
TEST_F(VirtualCopiesFromSidecar, HostileCountsAreCutAtTheirBounds)
{
    QStringList entries;
    // Each copy is named after its stored position, so the names checked below show which entries
    // were kept and in which order.
    for (int n = 1; n <= 1001; ++n) {
        QString paths;
        // The paths differ by copy and by keyword number. Equal paths within a copy would merge in
        // its set and upset the totals.
        for (int k = 0; k < 11; ++k)
            paths += QStringLiteral("<rdf:li>kywd:||C%1|K%2|</rdf:li>").arg(n).arg(k);
        entries << copy(QStringLiteral("<stVC:name>%1</stVC:name><stVC:virtualpaths><rdf:Bag>%2</rdf:Bag>"
                                       "</stVC:virtualpaths>")
                            .arg(n)
                            .arg(paths)
                            .toUtf8()
                            .constData());
    }
    // The file is written here and not through read(), because its bytes are compared again at the
    // end.
    const QString path = dir_.filePath(QStringLiteral("hostile.xmp"));
    const QByteArray bytes = sidecarWithCopies(entries);
    ASSERT_TRUE(MetadataTestFiles::writeFile(path, bytes));
    MetaDataIO::ImagePtr opened = MetaDataIO::OpenExiv(path);
    ASSERT_TRUE(opened);
    const MediaList copies = readVirtualCopies(opened->xmpData(), master_);
    ASSERT_EQ(copies.size(), 1000);
    EXPECT_EQ(image(copies.first()).metadata().name, QStringLiteral("1000"));
    // Copy 1 is still in the list although no path was left for it: running out of paths limits
    // the keywords, not the number of copies.
    EXPECT_EQ(image(copies.last()).metadata().name, QStringLiteral("1"));
    int total = 0;
    for (const MediaItemPtr& item : copies)
        total += item->virtualPaths().toSet().size();
    EXPECT_EQ(total, 10000);
    EXPECT_EQ(copies[0]->virtualPaths().toSet().size(), 11);
    // Index i holds stored copy 1000 - i, so index 909 is copy 91 with the last free path and
    // index 910 is copy 90 with none.
    EXPECT_EQ(copies[909]->virtualPaths().toSet().size(), 1);
    EXPECT_TRUE(copies[910]->virtualPaths().toSet().isEmpty());
    // Reading leaves the file as it was.
    EXPECT_EQ(MetadataTestFiles::readFile(path), bytes);
}

} // namespace
