// The counts a sidecar is checked with before Exiv2 parses it, on packets
// written here, and the refusal through the metadata reader on real files.
#include "BrushWorkSidecar.h"
#include "ExternalTools.h"
#include "MetaDataIO.h"
#include "XMPLibInitContainer.h"
#include "XmpPropertyCount.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "XmpPacketText.h"

namespace {

// Also used without the tail, to build packets that break off inside a tag or a text.
const QByteArray& kHead = XmpPacketText::head;
const QByteArray& kTail = XmpPacketText::tail;

using XmpPacketText::packet;

// The head contributes one counted name of its own, so a packet made here has count + 1 distinct
// names: distinctProperties(3) just fits a bound of 4 and distinctProperties(4) does not.
QByteArray distinctProperties(int count)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "<my:p" + QByteArray::number(i) + ">v</my:p" + QByteArray::number(i) + ">";
    return packet(body);
}

// However large count is, the packet adds only one distinct name to the head's, dc:subject, and
// one list. Only the number of elements grows, which lets a test strain that bound alone.
QByteArray keywords(int count)
{
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += "<rdf:li>keyword " + QByteArray::number(i) + "</rdf:li>";
    return packet("<dc:subject><rdf:Bag>" + items + "</rdf:Bag></dc:subject>");
}

// The bound on distinct names alone, the others far away.
XmpPropertyCount::Bounds names(int most)
{
    // The fields are, in order, distinct names, entries, elements with attributes, longest value
    // and references; the two left out here keep the defaults of Bounds. 1 << 30 is 1073741824,
    // far above anything these packets reach and still within an int.
    return { most, 1 << 30, 1 << 30 };
}

XmpPropertyCount::Bounds entries(int most)
{
    return { 1 << 30, most, 1 << 30 };
}

XmpPropertyCount::Bounds nodes(int most)
{
    return { 1 << 30, 1 << 30, most };
}

XmpPropertyCount::Bounds values(int longest)
{
    return { 1 << 30, 1 << 30, 1 << 30, longest, 1 << 30 };
}

XmpPropertyCount::Bounds references(int most)
{
    return { 1 << 30, 1 << 30, 1 << 30, 1 << 30, most };
}

bool within(const QByteArray& bytes, const XmpPropertyCount::Bounds& bounds)
{
    // excess() returns the reason as text, and an empty text means that no bound was passed. A
    // count equal to its bound is still within it.
    return XmpPropertyCount::excess(bytes.constData(), std::size_t(bytes.size()), bounds).isEmpty();
}

bool within(const QByteArray& bytes, int mostNames)
{
    return within(bytes, names(mostNames));
}

QByteArray list(const QByteArray& item, int count)
{
    return packet("<my:h><rdf:Seq>" + item.repeated(count) + "</rdf:Seq></my:h>");
}

// How many entries Exiv2 makes of the packet.
long exiv2Entries(const QByteArray& bytes)
{
    // A packet that fails to parse gives -1 rather than 0 or a partial count, so the caller's
    // minimum check stops on it instead of comparing a meaningless number.
    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, bytes.toStdString()) != 0)
        return -1;
    return xmp.count();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure. The file is closed, and so flushed, when it goes out of
    // scope, before the caller opens it for reading.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Brush work in a whole packet.
QByteArray brushes(int masks, int dabs)
{
    return packet(brushWorkProperty(masks, dabs));
}

// One face region in exiftool's notation for structures.
QString region(int i)
{
    return QStringLiteral("{Area={X=0.5,Y=0.5,W=0.1,H=0.1,Unit=normalized},Name=P%1,Type=Face}").arg(i);
}

} // namespace

// x:xmpmeta, x:xmptk and dc:subject are the names of the packet head and the
// bag; namespace declarations and the syntax's own rdf: names are none.
TEST(XmpPropertyCount, CountsEachDistinctElementAndAttributeNameOnce)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        int most;
        bool within;
    };
    // Four names together with the head's: my:a, my:b and my:c. The two rows that use it therefore
    // set bounds of 4 and 3, one on each side of the limit.
    const QByteArray twoInAttributes = packet("<my:a my:b=\"1\" my:c='2'/>");
    // The bounds include the head's one name. In the row with quoted '>' signs the names are the
    // head's, my:a, my:b and my:d; counting the my:c inside the value as well would make five. The
    // cut-off rows hold three and four names against a bound of 3, so a packet that breaks off is
    // still judged by what came before the break.
    const std::vector<Case> cases = {
        { "a head alone names one", packet(""), 1, true },
        { "elements count", distinctProperties(3), 4, true },
        { "one over the bound", distinctProperties(4), 4, false },
        { "attributes count as elements do", twoInAttributes, 4, true },
        { "attributes over the bound", twoInAttributes, 3, false },
        { "a name met again counts once", packet("<my:a>1</my:a><my:a>2</my:a><my:a my:a=\"3\"/>"), 2, true },
        { "bag items share their name", keywords(1000), 2, true },
        { "the fields of seq items count once",
          packet("<my:h><rdf:Seq>" + QByteArray("<rdf:li rdf:parseType=\"Resource\"><my:when>1</my:when>"
                                                "<my:what>x</my:what></rdf:li>")
                                         .repeated(500) +
                 "</rdf:Seq></my:h>"),
          4, true },
        { "a '>' inside a quoted value ends no tag", packet("<my:a my:b=\"x>y <my:c>\" my:d='>'/>"), 4, true },
        { "comments, instructions and CDATA name nothing",
          packet("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><!-- <my:a><my:b> -->"
                 "<my:c><![CDATA[<my:d><my:e>]]></my:c>"),
          2, true },
        { "a cut-off tag still counts what it names", kHead + "<my:a my:b=\"1", 3, true },
        { "a cut-off tag over the bound", kHead + "<my:a my:b=\"1\" my:c", 3, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(within(c.bytes, c.most), c.within) << c.what;
    // A null pointer with length zero is a valid call and counts as within the bounds.
    EXPECT_TRUE(XmpPropertyCount::withinBound(nullptr, 0));
}

// Every entry Exiv2 makes of a list of structures is counted, and no more
// but the packet's head: x:xmpmeta, its rdf:Description and the list.
TEST(XmpPropertyCount, CountsTheEntriesExiv2MakesOfListsOfStructures)
{
    XMPLibInitContainer xmp;
    // Ties the prefix used in these packets to its namespace for the whole process, after the
    // container has set up the toolkit.
    Exiv2::XmpProperties::registerNs("http://example.com/my/", "my");
    struct Case
    {
        const char* what;
        QByteArray item;
    };
    // Each row writes structures or nested lists in another of the forms RDF allows. They differ
    // in which elements and attributes become entries, so a counter that knows only one form would
    // fail on some rows.
    const std::vector<Case> cases = {
        { "fields in a resource", "<rdf:li rdf:parseType=\"Resource\"><my:a>1</my:a><my:b>2</my:b></rdf:li>" },
        { "attributes of a description", "<rdf:li><rdf:Description my:a=\"1\" my:b=\"2\"/></rdf:li>" },
        { "elements of a description",
          "<rdf:li><rdf:Description><my:a>1</my:a><my:b>2</my:b></rdf:Description></rdf:li>" },
        { "attributes of the item itself", "<rdf:li my:a=\"1\" my:b=\"2\"/>" },
        { "empty resources", "<rdf:li rdf:parseType=\"Resource\"/>" },
        { "empty descriptions", "<rdf:li><rdf:Description/></rdf:li>" },
        { "lists in a list", "<rdf:li><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></rdf:li>" },
        { "language alternatives",
          "<rdf:li rdf:parseType=\"Resource\"><my:t><rdf:Alt><rdf:li xml:lang=\"x-default\">a</rdf:li>"
          "<rdf:li xml:lang=\"de\">b</rdf:li></rdf:Alt></my:t></rdf:li>" },
        { "a value with a qualifier", "<rdf:li><rdf:Description><rdf:value>v</rdf:value><my:q>x</my:q>"
                                      "</rdf:Description></rdf:li>" },
    };
    for (const Case& c : cases) {
        const QByteArray bytes = list(c.item, 500);
        // The expected number is measured with Exiv2 itself instead of being written in the table,
        // so the check follows the library's own idea of an entry.
        const long made = exiv2Entries(bytes);
        // Rules out a failed parse, which gives -1, and a packet that Exiv2 folds into a few
        // entries, for which the comparison below would show nothing.
        ASSERT_GE(made, 500) << c.what;
        // Together the two checks pin the count to between made + 1 and made + 3; for 1500 entries
        // made, that is 1501 to 1503. With 500 items, a counter wrong by one per item would be off
        // by 500 and fail one of them. Counting too few would let a heavy packet through, counting
        // too many would refuse a harmless one.
        EXPECT_FALSE(within(bytes, entries(int(made)))) << c.what << ", " << made << " entries";
        EXPECT_TRUE(within(bytes, entries(int(made) + 3))) << c.what << ", " << made << " entries";
    }
}

// The items of a plain list share one entry; every element and attribute
// counts towards the other bound, namespace declarations among them.
TEST(XmpPropertyCount, PlainListItemsCountAsElementsNotEntries)
{
    const QByteArray bag = keywords(1000);
    // The thousand items add nothing to the entries, so a bound of 5 is enough. As elements each
    // one counts, and with the surrounding tags the total lies above 1000 but not above 1100.
    EXPECT_TRUE(within(bag, entries(5)));
    EXPECT_TRUE(within(bag, nodes(1100)));
    EXPECT_FALSE(within(bag, nodes(1000)));
    QByteArray declarations;
    // All of these sit on a single element and add no distinct property name, so the bound on
    // elements and attributes is the one that has to catch them.
    for (int i = 0; i < 1000; ++i)
        declarations += " xmlns:n" + QByteArray::number(i) + "=\"http://example.com/" + QByteArray::number(i) + "/\"";
    EXPECT_FALSE(within(packet("<my:a" + declarations + "/>"), nodes(1000)));
    // The sentence quotes the bound that was passed in, not a default.
    EXPECT_EQ(XmpPropertyCount::excess(bag.constData(), std::size_t(bag.size()), nodes(1000)),
              QStringLiteral("holds more than 1000 elements and attributes"));
}

// Every kind of value counts its bytes between its delimiters; every entity
// and character reference counts, wherever it stands.
TEST(XmpPropertyCount, BoundsTheLongestValueAndTheReferences)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        XmpPropertyCount::Bounds bounds;
        bool within;
    };
    // Exactly at the bound of 100 used below. The text and attribute rows append one more v to get
    // 101 bytes, which shows that the bound itself still passes.
    const QByteArray hundred(100, 'v');
    // The row of ten references splits them between a text and an attribute value and mixes named,
    // decimal and hexadecimal ones: five of &amp; and five in my:c add up to the bound exactly.
    const std::vector<Case> cases = {
        { "a text at the bound", packet("<my:a>" + hundred + "</my:a>"), values(100), true },
        { "a text over it", packet("<my:a>" + hundred + "v</my:a>"), values(100), false },
        { "an attribute value over it", packet("<my:a my:b=\"" + hundred + "v\"/>"), values(100), false },
        { "one in single quotes", packet("<my:a my:b='" + hundred + "v'/>"), values(100), false },
        { "CDATA over it", packet("<my:a><![CDATA[" + hundred + "]]></my:a>"), values(100), false },
        { "a comment over it", packet("<!--" + hundred + "-->"), values(100), false },
        { "a text cut off", kHead + "<my:a>" + hundred + "v", values(100), false },
        { "ten references",
          packet("<my:a>" + QByteArray("&amp;").repeated(5) + "</my:a><my:b my:c=\"&#65;&#x42;&lt;&gt;&quot;\"/>"),
          references(10), true },
        { "eleven", packet("<my:a>" + QByteArray("&amp;").repeated(11) + "</my:a>"), references(10), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(within(c.bytes, c.bounds), c.within) << c.what;
    const QByteArray text = packet("<my:a>" + hundred + "v</my:a>");
    EXPECT_EQ(XmpPropertyCount::excess(text.constData(), std::size_t(text.size()), values(100)),
              QStringLiteral("holds a value longer than 100 bytes"));
}

// Every test gets a directory of its own, deleted with the fixture, so no sidecar is left for
// another test to find. The container is a member and thus exists before a test body opens its
// first file.
class SidecarPropertyBound : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    XMPLibInitContainer xmp_;
    QTemporaryDir dir_;
};

// Tens of thousands of distinct names, or of structures in a list, or
// hundreds of thousands of list items hold Exiv2 for seconds; such a sidecar
// is refused before Exiv2 parses it, says why and is left as it was. Ten
// thousand keywords and heavy brush work are still read.
TEST_F(SidecarPropertyBound, HostileSidecarsAreRefusedAndLargeRealOnesRead)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        // Only the end of the message; the check below puts "the sidecar " in front of it.
        QString why;
    };
    // Each packet is built to pass one particular bound. The 30000 history items are too few on
    // their own for the bound of 50000, so their fields have to count too. The 17 MiB text is
    // 17825792 bytes against 16777216. The references are one over their bound, yet at five bytes
    // each they make about 10 million bytes of text, which stays below the bound on a value.
    const std::vector<Case> cases = {
        { "names.xmp", distinctProperties(40000), QStringLiteral("names more than 5000 distinct properties") },
        { "regions.xmp",
          list("<rdf:li rdf:parseType=\"Resource\"><my:name>n</my:name><my:type>Face</my:type></rdf:li>", 80000),
          QStringLiteral("holds more than 50000 properties, structures and lists") },
        { "history.xmp", list("<rdf:li><rdf:Description my:action=\"saved\"/></rdf:li>", 30000),
          QStringLiteral("holds more than 50000 properties, structures and lists") },
        { "flat.xmp", keywords(500000), QStringLiteral("holds more than 400000 elements and attributes") },
        { "text.xmp", packet("<my:a>" + QByteArray(17 * 1024 * 1024, 'x') + "</my:a>"),
          QStringLiteral("holds a value longer than 16777216 bytes") },
        { "references.xmp", packet("<my:a>" + QByteArray("&amp;").repeated(2000001) + "</my:a>"),
          QStringLiteral("holds more than 2000000 entity and character references") },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(path(c.name), c.bytes));
        EXPECT_FALSE(MetaDataIO::OpenExiv(path(c.name))) << c.name;
        EXPECT_EQ(MetaDataIO::WhyNotOpened(path(c.name)), "the sidecar " + c.why);
        QFile file(path(c.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes) << c.name;
    }

    struct Read
    {
        const char* name;
        QByteArray bytes;
        // The key that must be found after reading. For brush work it leads through two nested
        // lists down to the dabs of a single mask, so finding it shows that the depth of the
        // packet survived.
        const char* list;
        long items;
    };
    // XMP indices start at 1. Correction 100 with mask 10 is the thousandth of the 1000 masks
    // asked for, and correction 300 with mask 10 the last of 3000, so a list cut short would be
    // noticed.
    const std::vector<Read> reads = {
        { "keywords.xmp", keywords(10000), "Xmp.dc.subject", 10000 },
        { "strokes.xmp", brushes(1000, 100), "Xmp.crs.PaintBasedCorrections[100]/crs:CorrectionMasks[10]/crs:Dabs",
          100 },
        { "masks.xmp", brushes(3000, 30), "Xmp.crs.PaintBasedCorrections[300]/crs:CorrectionMasks[10]/crs:Dabs", 30 },
    };
    // A picture carried as base64 text, as phones store depth maps.
    Exiv2::XmpProperties::registerNs("http://example.com/my/", "my");
    // Base64 turns 3 bytes into 4 characters, so 3 MiB become 4194304 bytes in one value, a
    // quarter of the longest that is accepted.
    const QByteArray picture = QByteArray(3 * 1024 * 1024, 'A').toBase64();
    ASSERT_TRUE(writeFile(path("picture.xmp"), packet("<my:data>" + picture + "</my:data>")));
    const MetaDataIO::ImagePtr pictureImage = MetaDataIO::OpenExiv(path("picture.xmp"));
    ASSERT_TRUE(pictureImage);
    const auto data = pictureImage->xmpData().findKey(Exiv2::XmpKey("Xmp.my.data"));
    ASSERT_NE(data, pictureImage->xmpData().end());
    // Comparing the sizes shows that the long value arrived whole.
    EXPECT_EQ(data->size(), picture.size());
    for (const Read& r : reads) {
        ASSERT_TRUE(writeFile(path(r.name), r.bytes));
        const MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(path(r.name));
        ASSERT_TRUE(image) << r.name << ": " << MetaDataIO::WhyNotOpened(path(r.name)).toStdString();
        const auto found = image->xmpData().findKey(Exiv2::XmpKey(r.list));
        ASSERT_NE(found, image->xmpData().end()) << r.name;
        // A plain list is one entry in Exiv2, and count() gives the number of its items.
        EXPECT_EQ(found->count(), r.items) << r.name;
    }
}

// A sidecar as exiftool writes one, with 200 face regions, an edit history
// and keywords, is well within the bounds and read; one of 6,000 regions is
// past them.
TEST_F(SidecarPropertyBound, ExiftoolsSidecarsOfHundredsOfRegionsAreReadAndOfThousandsRefused)
{
    if (!ExternalTools::present("exiftool"))
        GTEST_SKIP() << "exiftool is needed";
    QStringList regions, history;
    // A region makes about nine entries: itself, its area, the area's five fields, its name and
    // its type. A history step makes five. Two hundred of each come to roughly 2800, far below the
    // bound of 50000.
    for (int i = 0; i < 200; ++i) {
        regions << region(i);
        history << QStringLiteral("{Action=saved,When=2020:01:01 10:00:00,SoftwareAgent=Lumivane,InstanceID=i%1}")
                       .arg(i);
    }
    QStringList arguments = { "-q", "-o", path("photo.xmp"),
                              "-XMP-mwg-rs:RegionInfo={RegionList=[" + regions.join(',') + "]}",
                              "-XMP-xmpMM:History=[" + history.join(',') + "]" };
    // Repeated assignments to a list tag add up in exiftool, so this gives one dc:subject with
    // 1000 items.
    for (int i = 0; i < 1000; ++i)
        arguments << QStringLiteral("-XMP-dc:Subject=k%1").arg(i);
    ASSERT_TRUE(ExternalTools::run("exiftool", arguments));
    const MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(path("photo.xmp"));
    ASSERT_TRUE(image);
    const Exiv2::XmpData& xmp = image->xmpData();
    const auto subject = xmp.findKey(Exiv2::XmpKey("Xmp.dc.subject"));
    ASSERT_NE(subject, xmp.end());
    EXPECT_EQ(subject->count(), 1000);
    // The last of the 200 steps, so the history was read to its end.
    EXPECT_NE(xmp.findKey(Exiv2::XmpKey("Xmp.xmpMM.History[200]/stEvt:instanceID")), xmp.end());

    QStringList crowd;
    // At about nine entries each, 6000 regions come to some 54000, just past the bound of 50000.
    for (int i = 0; i < 6000; ++i)
        crowd << region(i);
    // Too long for one argument on the command line.
    const QByteArray assignment = "-XMP-mwg-rs:RegionInfo={RegionList=[" + crowd.join(',').toUtf8() + "]}\n";
    // With -@ exiftool takes one argument from each line of the file, so the whole assignment has
    // to stay on a single line ended by the newline.
    ASSERT_TRUE(writeFile(path("crowd.args"), assignment));
    ASSERT_TRUE(ExternalTools::run("exiftool", { "-q", "-o", path("crowd.xmp"), "-@", path("crowd.args") }));
    EXPECT_FALSE(MetaDataIO::OpenExiv(path("crowd.xmp")));
    EXPECT_EQ(MetaDataIO::WhyNotOpened(path("crowd.xmp")),
              QStringLiteral("the sidecar holds more than 50000 properties, structures and lists"));
}
