// The count of distinct property names a sidecar is checked with before
// Exiv2 parses it, on packets written here, and the refusal through the
// metadata reader on real files.
#include "MetaDataIO.h"
#include "XMPLibInitContainer.h"
#include "XmpPropertyCount.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

const QByteArray kHead = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                         "<rdf:Description rdf:about=\"\" xmlns:my=\"http://example.com/my/\" "
                         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
const QByteArray kTail = "</rdf:Description></rdf:RDF></x:xmpmeta>";

QByteArray packet(const QByteArray& body)
{
    return kHead + body + kTail;
}

QByteArray distinctProperties(int count)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "<my:p" + QByteArray::number(i) + ">v</my:p" + QByteArray::number(i) + ">";
    return packet(body);
}

QByteArray keywords(int count)
{
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += "<rdf:li>keyword " + QByteArray::number(i) + "</rdf:li>";
    return packet("<dc:subject><rdf:Bag>" + items + "</rdf:Bag></dc:subject>");
}

bool within(const QByteArray& bytes, int most)
{
    return XmpPropertyCount::withinBound(bytes.constData(), std::size_t(bytes.size()), most);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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
    const QByteArray twoInAttributes = packet("<my:a my:b=\"1\" my:c='2'/>");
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
    EXPECT_TRUE(XmpPropertyCount::withinBound(nullptr, 0));
}

class SidecarPropertyBound : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    XMPLibInitContainer xmp_;
    QTemporaryDir dir_;
};

// Tens of thousands of distinct names hold Exiv2 for many seconds; such a
// sidecar is refused at once and says why. Ten thousand keywords are still read.
TEST_F(SidecarPropertyBound, ASidecarOfTensOfThousandsOfNamesIsRefusedAtOnceAndOneOfManyKeywordsRead)
{
    ASSERT_TRUE(writeFile(path("hostile.xmp"), distinctProperties(40000)));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(MetaDataIO::OpenExiv(path("hostile.xmp")));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(MetaDataIO::WhyNotOpened(path("hostile.xmp")),
              QStringLiteral("the sidecar names more than %1 distinct properties")
                  .arg(XmpPropertyCount::kMostDistinctProperties));
    EXPECT_EQ(QFile(path("hostile.xmp")).size(), distinctProperties(40000).size());

    ASSERT_TRUE(writeFile(path("keywords.xmp"), keywords(10000)));
    const MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(path("keywords.xmp"));
    ASSERT_TRUE(image);
    const auto subject = image->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.subject"));
    ASSERT_NE(subject, image->xmpData().end());
    EXPECT_EQ(subject->count(), 10000);
}
