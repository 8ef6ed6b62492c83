// The own XMP keys and the fields of virtual copies, read back from XMP
// packets as a sidecar stores them.
#include <gtest/gtest.h>

#include "CatalogFieldWriters.h"
#include "ImageMediaItem.h"
#include "OwnPropertyKeys.h"
#include "VirtualCopyFields.h"
#include "XMPLibInitContainer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <memory>
#include <string>

namespace {

class VirtualCopyFieldsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    // The container through a serialised packet, as a reader of the file sees it.
    static Exiv2::XmpData roundTrip(const Exiv2::XmpData& xmp)
    {
        // Encode and decode both return 0 on success. A failure is reported here but does not stop
        // the test, so the caller's own checks then fail on an incomplete container.
        std::string packet;
        EXPECT_EQ(Exiv2::XmpParser::encode(packet, xmp), 0);
        Exiv2::XmpData read;
        EXPECT_EQ(Exiv2::XmpParser::decode(read, packet), 0);
        return read;
    }

    // Compares the full key text of every property, so it also finds structure and array entries
    // by the exact path under which Exiv2 lists them.
    static bool has(const Exiv2::XmpData& xmp, const std::string& key)
    {
        for (const Exiv2::Xmpdatum& datum : xmp) {
            if (datum.key() == key)
                return true;
        }
        return false;
    }

    // Builds a copy whose texts are all derived from who, so that a value that lands in the wrong
    // entry is noticed when two copies are written together. The orientation is 6 for all of them.
    static std::shared_ptr<ImageMediaItem> copy(const QString& label, int flag, int stars, const QString& who)
    {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 6, QSize(400, 300));
        item->setColorLabel(label);
        item->setPickFlag(flag);
        item->setStarRating(stars);
        ImageMediaItemMetadata values;
        values.name = who + QStringLiteral(" copy");
        values.title = who + QStringLiteral(" title");
        values.copyright = QString::fromUtf8("\xc2\xa9 ") + who;
        values.contactName = who;
        values.contactAddress = who + QStringLiteral(" Street 1");
        values.contactEmail = who + QStringLiteral("@example.org");
        // The offset of two hours is deliberate: the time has to come back as 08:11:12 in UTC.
        values.editedCaptureTime = QDateTime::fromString(QStringLiteral("2021-09-01T10:11:12+02:00"), Qt::ISODate);
        item->setMetadata(values);
        VirtualPaths paths;
        paths.insert(VirtualPath(VirtualPath::KeywordScheme, QStringList{QStringLiteral("Animals"), who}));
        item->setVirtualPaths(paths);
        return item;
    }

    // Empty at the start of each test, because every test has its own fixture object.
    Exiv2::XmpData xmp_;
};

TEST_F(VirtualCopyFieldsTest, KeysFollowThePropertyTables)
{
    // Entries are numbered from 1, as XMP arrays are, and not from 0 like the lists that they come
    // from.
    EXPECT_EQ(VirtualCopyPropertyKey(1, MPR_Title), QByteArray("Xmp.brackenfoldlumivane.virtualcopies[1]/stVC:title"));
    EXPECT_EQ(VirtualCopyPropertyKey(12, MPR_EditHistory),
              QByteArray("Xmp.brackenfoldlumivane.virtualcopies[12]/stVC:renderparamshistory"));
    EXPECT_EQ(VirtualCopyEntryKey(3), QByteArray("Xmp.brackenfoldlumivane.virtualcopies[3]"));
    EXPECT_EQ(OwnPropertyKey(MPR_LensName), QByteArray("Xmp.brackenfoldlumivane.lens"));
    EXPECT_EQ(OwnPropertyKey(MPR_Brightness), QByteArray("Xmp.brackenfoldlumivane.brightness"));
    // The sizes of both tables are fixed here, so adding or removing a field means changing these
    // numbers as well.
    EXPECT_EQ(OwnPropertyKeys().size(), 10);
    EXPECT_EQ(VirtualCopyFieldNames().size(), 15);
    // Properties without a field form no key and write nothing.
    EXPECT_TRUE(VirtualCopyPropertyKey(1, MPR_CameraMake).isEmpty());
    // The property has no field in a copy, so its key is empty. The setter has to stop at that and
    // leave the container untouched.
    SetVirtualCopyInt(xmp_, 1, MPR_CameraMake, 3);
    EXPECT_TRUE(xmp_.empty());
}

TEST_F(VirtualCopyFieldsTest, NumbersBeyondAnIntAreClampedAndOtherTextsRefused)
{
    // For refused texts the expected value is 7, the number that the output holds before the call.
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int and
    // its negation would have a wider type.
    struct Case {
        const char* stored;
        bool accepted;
        int value;
    };
    // Out of range a number takes the nearer end of int; 2^31 - 1 =
    // 2147483647 and -2^31 = -2147483648.
    const Case cases[] = {
        {"-3", true, -3},
        {" 42 ", true, 42},
        {"+8", true, 8},
        {"2147483647", true, 2147483647},
        {"2147483648", true, 2147483647},
        {"99999999999", true, 2147483647},
        {"-99999999999", true, -2147483647 - 1},
        {"123456789012345678901234567890", true, 2147483647},
        {"-123456789012345678901234567890", true, -2147483647 - 1},
        {"4.5", false, 7},
        {"abc", false, 7},
        {"12abc", false, 7},
        {"", false, 7},
    };
    for (const Case& c : cases) {
        xmp_.clear();
        // Stored through the text setter, so that the number reader meets the raw text as a
        // foreign sidecar might hold it. The two 30-digit cases do not fit 64 bits either, so
        // clamping cannot rely on a wider integer alone.
        SetVirtualCopyString(xmp_, 1, MPR_StarRating, c.stored);
        int out = 7;
        EXPECT_EQ(GetVirtualCopyInt(xmp_, 1, MPR_StarRating, out), c.accepted) << c.stored;
        EXPECT_EQ(out, c.value) << c.stored;
    }

    // A null utc marks a text that must be refused. Accepted times are compared in UTC: 10:11:12
    // at +02:00 is 08:11:12Z.
    const struct {
        const char* stored;
        const char* utc;
    } times[] = {
        {"2021-09-01T10:11:12+02:00", "2021-09-01T08:11:12Z"},
        {"2021-09-01T10:11:12Z", "2021-09-01T10:11:12Z"},
        {"2021-13-45T10:11:12Z", nullptr},
        {"yesterday", nullptr},
    };
    for (const auto& t : times) {
        xmp_.clear();
        SetVirtualCopyString(xmp_, 2, MPR_EditedCaptureTime, t.stored);
        // Starts at second 0 of the epoch, so a refused text that still changed the output would
        // show in the last check.
        QDateTime out = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        EXPECT_EQ(GetVirtualCopyEditedCaptureTime(xmp_, 2, out), t.utc != nullptr) << t.stored;
        if (t.utc)
            EXPECT_EQ(out.toString(Qt::ISODate), QLatin1String(t.utc));
        else
            EXPECT_EQ(out.toSecsSinceEpoch(), 0);
    }
    // The Exif form with colons is a local time.
    xmp_.clear();
    SetVirtualCopyString(xmp_, 1, MPR_EditedCaptureTime, "2021:09:01 10:11:12");
    QDateTime local;
    ASSERT_TRUE(GetVirtualCopyEditedCaptureTime(xmp_, 1, local));
    // The expected time is built in the local zone and then converted, so the test holds in
    // whatever zone it runs.
    EXPECT_EQ(local, QDateTime(QDate(2021, 9, 1), QTime(10, 11, 12)).toUTC());
}

TEST_F(VirtualCopyFieldsTest, EmptyFieldsReadAsAbsent)
{
    SetVirtualCopyString(xmp_, 1, MPR_Title, "");
    // The output is filled beforehand to show that a field read as absent leaves it alone. An
    // entry that was never written, such as 2 below, gives the same answer as an empty one.
    QString title = QStringLiteral("kept");
    EXPECT_FALSE(GetVirtualCopyString(xmp_, 1, MPR_Title, title));
    EXPECT_EQ(title, QStringLiteral("kept"));
    EXPECT_FALSE(GetVirtualCopyString(xmp_, 2, MPR_Title, title));
}

TEST_F(VirtualCopyFieldsTest, VirtualPathsNeedAnArrayOfValidPaths)
{
    // A single text instead of an array: present, but no path.
    SetVirtualCopyString(xmp_, 1, MPR_VirtualPaths, "kywd:||Animals|Cats|");
    VirtualPaths paths;
    EXPECT_TRUE(GetVirtualCopyVirtualPaths(xmp_, 1, paths));
    EXPECT_TRUE(paths.isEmpty());

    Exiv2::XmpTextValue array;
    // The copies are declared as an ordered array before the packet is encoded, since the paths
    // written below belong to an entry of that array.
    array.setXmpArrayType(Exiv2::XmpValue::xaSeq);
    xmp_.add(Exiv2::XmpKey(VirtualCopiesKey), &array);
    VirtualPaths written;
    written.insert(VirtualPath(VirtualPath::KeywordScheme, QStringList{QStringLiteral("Animals"), QStringLiteral("Cats")}));
    written.insert(VirtualPath(VirtualPath::CollectionScheme, QStringList{QStringLiteral("Trips")}));
    // Replaces the single text stored for this entry above: the result must equal the written set
    // exactly.
    SetVirtualCopyVirtualPaths(xmp_, 1, written);
    const Exiv2::XmpData read = roundTrip(xmp_);
    EXPECT_TRUE(GetVirtualCopyVirtualPaths(read, 1, paths));
    EXPECT_EQ(paths, written);

    // Texts that are no path, or deeper than any keyword tree, are skipped.
    QStringList deep;
    // The loop runs one time more than the limit, which makes the path exactly one level too deep.
    for (int i = 0; i <= kMaxVirtualPathDepth; ++i)
        deep << QStringLiteral("deep");
    Exiv2::XmpArrayValue bag(Exiv2::xmpBag);
    // Each read() call appends one element to the bag, so it holds three texts, of which only the
    // last is a valid path.
    bag.read("not a path");
    bag.read(VirtualPath(VirtualPath::KeywordScheme, deep).toString().toStdString());
    bag.read("kywd:||Dogs|");
    // Entry 4 stands alone, without entries 1 to 3 having paths of this kind. It is read straight
    // from the container and not through a packet.
    xmp_.add(Exiv2::XmpKey(VirtualCopyPropertyKey(4, MPR_VirtualPaths).toStdString()), &bag);
    VirtualPaths hostile;
    EXPECT_TRUE(GetVirtualCopyVirtualPaths(xmp_, 4, hostile));
    EXPECT_EQ(hostile.toStringList(), QStringList(QStringLiteral("kywd:||Dogs|")));
}

TEST_F(VirtualCopyFieldsTest, TwoCopiesComeBackFieldByField)
{
    const auto blue = copy(QStringLiteral("Blue"), 1, 4, QStringLiteral("Ana"));
    const auto green = copy(QStringLiteral("Green"), 2, 5, QStringLiteral("Ben"));
    // Only the first copy gets an explicit history, which is why the history is compared for entry
    // 1 alone after the loop.
    blue->setHistory(MediaParamsHistory(MediaParams(), QStringLiteral("Opened")));
    // The place in the list decides the entry number: blue becomes entry 1 and green entry 2.
    setVirtualCopies(xmp_, MediaList{blue, green});
    const Exiv2::XmpData read = roundTrip(xmp_);

    // This has to be a fatal check, because the next line dereferences the result of findKey,
    // which would be the end iterator if the key were missing.
    ASSERT_TRUE(has(read, VirtualCopiesKey));
    const auto& array = dynamic_cast<const Exiv2::XmpValue&>(read.findKey(Exiv2::XmpKey(VirtualCopiesKey))->value());
    EXPECT_EQ(array.xmpArrayType(), Exiv2::XmpValue::xaSeq);
    // The second copy differs from the first in label, flag, stars and name, so mixed-up entries
    // cannot pass.
    const struct {
        int n;
        const char* label;
        int flag;
        int stars;
        const char* who;
    } expected[] = {{1, "Blue", 1, 4, "Ana"}, {2, "Green", 2, 5, "Ben"}};
    for (const auto& e : expected) {
        const QString who = QLatin1String(e.who);
        QString text;
        // -1 is none of the expected numbers, so a reader that reports success without setting the
        // output is caught.
        int number = -1;
        ASSERT_TRUE(GetVirtualCopyString(read, e.n, MPR_ColorLabel, text));
        EXPECT_EQ(text, QLatin1String(e.label));
        ASSERT_TRUE(GetVirtualCopyInt(read, e.n, MPR_PickFlag, number));
        EXPECT_EQ(number, e.flag);
        ASSERT_TRUE(GetVirtualCopyInt(read, e.n, MPR_StarRating, number));
        EXPECT_EQ(number, e.stars);
        ASSERT_TRUE(GetVirtualCopyInt(read, e.n, MPR_Orientation, number));
        EXPECT_EQ(number, 6);
        ASSERT_TRUE(GetVirtualCopyString(read, e.n, MPR_CopyrightString, text));
        EXPECT_EQ(text, QString::fromUtf8("\xc2\xa9 ") + who);
        ASSERT_TRUE(GetVirtualCopyString(read, e.n, MPR_ContactName, text));
        EXPECT_EQ(text, who);
        ASSERT_TRUE(GetVirtualCopyString(read, e.n, MPR_ContactAddress, text));
        EXPECT_EQ(text, who + QStringLiteral(" Street 1"));
        ASSERT_TRUE(GetVirtualCopyString(read, e.n, MPR_ContactEMail, text));
        EXPECT_EQ(text, who + QStringLiteral("@example.org"));
        ASSERT_TRUE(GetVirtualCopyString(read, e.n, MPR_Name, text));
        EXPECT_EQ(text, who + QStringLiteral(" copy"));
        QDateTime edited;
        ASSERT_TRUE(GetVirtualCopyEditedCaptureTime(read, e.n, edited));
        EXPECT_EQ(edited.toString(Qt::ISODate), QStringLiteral("2021-09-01T08:11:12Z"));
        VirtualPaths paths;
        ASSERT_TRUE(GetVirtualCopyVirtualPaths(read, e.n, paths));
        // The keyword path comes back in its text form, scheme first and each level closed by a
        // bar, as in kywd:||Animals|Cats|.
        EXPECT_EQ(paths.toStringList(), QStringList(QStringLiteral("kywd:||Animals|") + who + QLatin1Char('|')));
    }
    QByteArray history;
    ASSERT_TRUE(GetVirtualCopyRenderParamsHistory(read, 1, history));
    // The stored bytes have to equal what the item itself serialises, so the history passes
    // through the packet unchanged.
    EXPECT_EQ(history, blue->history().serialize(false).history);
    QString params;
    EXPECT_TRUE(GetVirtualCopyString(read, 1, MPR_RenderParams, params));
}

TEST_F(VirtualCopyFieldsTest, RewritingTheCopiesDropsTheFormerOnes)
{
    const auto a = copy(QStringLiteral("Red"), 0, 1, QStringLiteral("Ana"));
    const auto b = copy(QStringLiteral("Purple"), 0, 2, QStringLiteral("Ben"));
    setVirtualCopies(xmp_, MediaList{a, b});
    // The second call writes a shorter list. The remaining copy moves from entry 2 to entry 1, and
    // nothing of the former entry 2 may stay behind, or a reader that counts entries would find a
    // copy that no longer exists.
    setVirtualCopies(xmp_, MediaList{b});
    Exiv2::XmpData read = roundTrip(xmp_);
    QString label;
    ASSERT_TRUE(GetVirtualCopyString(read, 1, MPR_ColorLabel, label));
    EXPECT_EQ(label, QStringLiteral("Purple"));
    EXPECT_FALSE(has(read, "Xmp.brackenfoldlumivane.virtualcopies[2]"));
    EXPECT_FALSE(GetVirtualCopyString(read, 2, MPR_ColorLabel, label));

    // An empty list removes the array itself, not only its entries. This runs on data decoded from
    // a packet, as when an existing sidecar is updated.
    setVirtualCopies(read, MediaList());
    EXPECT_FALSE(has(read, VirtualCopiesKey));
    EXPECT_FALSE(GetVirtualCopyString(read, 1, MPR_ColorLabel, label));
}

} // namespace
