// XMP namespaces are their URIs: packets that bind them to other prefixes
// (ExifTool's "Iptc4xmpExt", another program's for the program's own) read
// as the program's own do, side by side with them on several threads, and
// every packet the program writes carries one prefix per namespace.
#include <gtest/gtest.h>

#include "ConsoleLines.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "VirtualMediaItem.h"
#include "XMPLibInitContainer.h"
#include "XmpNamespaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace MetadataTestFiles;

namespace {

const char* const kHead = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                          "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
const char* const kTail = "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

QByteArray packet(const QByteArray& descriptions)
{
    return QByteArray(kHead) + descriptions + kTail;
}

std::string text(const Exiv2::XmpData& xmp, const char* key)
{
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    return it == xmp.end() ? std::string() : it->toString();
}

Exiv2::XmpData decoded(const QByteArray& bytes)
{
    Exiv2::XmpData xmp;
    EXPECT_EQ(Exiv2::XmpParser::decode(xmp, bytes.toStdString()), 0);
    return xmp;
}

class XmpNamespacesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { static XMPLibInitContainer xmp; }

    void SetUp() override
    {
        // The library's reasons reach the log (another test may have muted it).
        level_ = Exiv2::LogMsg::level();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        photo_ = dir_.filePath("IMG_1.jpg");
        ASSERT_TRUE(runTool("convert", {"-size", "40x30", "xc:#406080", photo_}));
    }

    std::shared_ptr<ImageMediaItem> read(const QString& photo) const
    {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 0, QSize(-1, -1));
        item->setFilePath(FilePathString(photo));
        item->mediaFile().setHash(QUuid::createUuid());
        EXPECT_EQ(MetaDataIO().PushMetaData(item), 1);
        return item;
    }

    // The program's own sidecar of the photo, with a rating and a label.
    QString ownSidecar(const QString& photo, int stars) const
    {
        auto item = read(photo);
        item->setStarRating(stars);
        item->setColorLabel(QStringLiteral("Yellow"));
        ImageMediaItemMetadata values = item->metadata();
        values.copyright = QStringLiteral("(c) Ana");
        values.contactEmail = QStringLiteral("ana@example.org");
        item->setMetadata(values);
        EXPECT_EQ(MetaDataIO::WriteSideCar(VirtualMediaItem(MediaList{item}), nullptr), MetaDataIO::SideCarWritten);
        return MetaDataIO::SideCarWritePath(*item).toString();
    }

    void TearDown() override { Exiv2::LogMsg::setLevel(level_); }

    QTemporaryDir dir_;
    QString photo_;
    Exiv2::LogMsg::Level level_ = Exiv2::LogMsg::warn;
};

// Each namespace under the program's prefix, whatever the packet's; a
// namespace never met keeps its own unless another has it, and the program's
// prefix stays the program's namespace's.
TEST_F(XmpNamespacesTest, EveryNamespaceIsReadUnderItsOwnPrefix)
{
    const struct {
        const char* name;
        QByteArray packet;
        std::vector<std::pair<const char*, const char*>> values;
    } cases[] = {
        {"ExifTool's name for the IPTC extension",
         packet("<rdf:Description rdf:about=\"\" xmlns:Iptc4xmpExt=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\">"
                "<Iptc4xmpExt:LocationCreated><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
                "<Iptc4xmpExt:City>Paris</Iptc4xmpExt:City></rdf:li></rdf:Bag></Iptc4xmpExt:LocationCreated>"
                "</rdf:Description>"),
         {{"Xmp.iptcExt.LocationCreated[1]/iptcExt:City", "Paris"}}},
        {"other names for the program's own namespaces and the IPTC core",
         packet("<rdf:Description rdf:about=\"\" xmlns:bl=\"http://ns.lumivane.com/lumivane#\" "
                "xmlns:vc=\"http://ns.lumivane.com/sType/virtualcopies#\" "
                "xmlns:ic=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\" bl:pickflag=\"2\">"
                "<bl:virtualcopies><rdf:Seq><rdf:li rdf:parseType=\"Resource\"><vc:name>Copy</vc:name></rdf:li>"
                "</rdf:Seq></bl:virtualcopies>"
                "<ic:CreatorContactInfo ic:CiEmailWork=\"ana@example.org\"/></rdf:Description>"),
         {{"Xmp.brackenfoldlumivane.pickflag", "2"},
          {"Xmp.brackenfoldlumivane.virtualcopies[1]/stVC:name", "Copy"},
          {"Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork", "ana@example.org"}}},
        {"the program's prefix on another program's namespace",
         packet("<rdf:Description rdf:about=\"\" xmlns:brackenfoldlumivane=\"http://example.org/other#\" "
                "brackenfoldlumivane:pickflag=\"1\"/>"
                "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\"/>"),
         {{"Xmp.brackenfoldlumivane.pickflag", ""}, {"Xmp.brackenfoldlumivane1.pickflag", "1"}, {"Xmp.xmp.Rating", "4"}}},
        {"a namespace never met, and a default one",
         packet("<rdf:Description rdf:about=\"\" xmlns:GCamera=\"http://ns.example.com/camera/1.0/\" "
                "GCamera:MicroVideo=\"1\"><Lens xmlns=\"http://ns.example.com/lens/\">50mm</Lens></rdf:Description>"),
         {{"Xmp.GCamera.MicroVideo", "1"}, {"Xmp.ns.Lens", "50mm"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.packet;
        EXPECT_FALSE(XmpNamespaces::isCanonical(bytes));
        ASSERT_TRUE(XmpNamespaces::canonicalize(bytes));
        EXPECT_TRUE(XmpNamespaces::isCanonical(bytes)) << bytes.toStdString();
        const Exiv2::XmpData xmp = decoded(bytes);
        for (const auto& [key, value] : c.values)
            EXPECT_EQ(text(xmp, key), value) << key;
        // The program's own namespace is still its own.
        EXPECT_EQ(Exiv2::XmpProperties::ns(XMPLibInitContainer::kLumivanePrefix), XMPLibInitContainer::kLumivaneNamespace);
    }
    QByteArray broken = packet("<rdf:Description rdf:about=\"\" xmlns:a=\"http://a/\"><a:b></rdf:Description>");
    const QByteArray before = broken;
    EXPECT_FALSE(XmpNamespaces::canonicalize(broken));
    EXPECT_EQ(broken, before);
}

// A sidecar another program rewrote reads whole, its own values and the
// program's, and when it names the program's namespaces otherwise too.
TEST_F(XmpNamespacesTest, ASidecarUnderOtherPrefixesReadsWhole)
{
    const QString sidecar = ownSidecar(photo_, 5);
    QFile file(sidecar);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The prefixes alone, not the namespaces' names.
    for (const auto& [from, to] : {std::pair{"brackenfoldlumivane", "bl"}, std::pair{"Iptc4xmpCore:", "ic:"},
                                   std::pair{"xmlns:Iptc4xmpCore=", "xmlns:ic="}, std::pair{"iptcExt", "Iptc4xmpExt"}})
        bytes.replace(from, to);
    ASSERT_TRUE(bytes.contains("ic:CiEmailWork"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    const auto item = read(photo_);
    EXPECT_EQ(item->starRating(), 5);
    EXPECT_EQ(item->colorLabel(), QStringLiteral("Yellow"));
    EXPECT_EQ(item->metadata().copyright, QStringLiteral("(c) Ana"));
    EXPECT_EQ(item->metadata().contactEmail, QStringLiteral("ana@example.org"));
    EXPECT_EQ(item->mediaFile().sidecarValidity(), MediaFile::kValid);
}

// ExifTool's rewrite of a sidecar (its own prefix for the IPTC extension)
// read while the program's sidecars are read on other threads: every read
// finds its rating; none of them is refused whole for a prefix.
TEST_F(XmpNamespacesTest, SidecarsUnderOtherPrefixesReadBesideTheProgramsOwn)
{
    const QString rewritten = dir_.filePath("IMG_2.jpg");
    ASSERT_TRUE(QFile::copy(photo_, rewritten));
    const QString own = ownSidecar(photo_, 4);
    const QString other = ownSidecar(rewritten, 2);
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-XMP-xmp:Rating=3", other}));
    ASSERT_TRUE(readFile(other).contains("xmlns:Iptc4xmpExt"));
    // The program's own as a first write of a run names it, whatever this
    // process met before.
    QByteArray bytes = readFile(own);
    bytes.replace("xmlns:Iptc4xmpExt=", "xmlns:iptcExt=").replace("Iptc4xmpExt:", "iptcExt:");
    ASSERT_TRUE(writeFile(own, bytes));
    ASSERT_TRUE(bytes.contains("xmlns:iptcExt"));

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const QString path = t % 2 ? other : own;
            const std::string rating = t % 2 ? "3" : "4";
            for (int i = 0; i < 500; ++i) {
                const MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(path);
                if (!image || text(image->xmpData(), "Xmp.xmp.Rating") != rating)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// After the program met ExifTool's name for the IPTC extension, in a file
// and in a sidecar, its next sidecars still name it as its others do.
TEST_F(XmpNamespacesTest, WrittenSidecarsKeepOnePrefixPerNamespace)
{
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-XMP-iptcExt:PersonInImage=Bob",
                                     "-XMP-xmp:Rating=2", photo_}));
    ASSERT_TRUE(readFile(photo_).contains("Iptc4xmpExt"));
    const QString sidecar = ownSidecar(photo_, 5);
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-XMP-xmp:Rating=3", sidecar}));
    const QString again = ownSidecar(photo_, 1);
    ASSERT_EQ(again, sidecar);
    const QByteArray written = readFile(sidecar);
    EXPECT_TRUE(written.contains("xmlns:iptcExt=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\"")) << written.toStdString();
    EXPECT_FALSE(written.contains("Iptc4xmpExt:")) << written.toStdString();
    EXPECT_TRUE(written.contains("Bob"));
}

// A sidecar whose XMP cannot be read at all is not taken for an empty one:
// the photograph is read from its own file, its sidecar is marked as not
// read (the thumbnail's tooltip says so) and the log names the file and
// the metadata library's reason.
TEST_F(XmpNamespacesTest, ASidecarThatDoesNotParseIsNamedAndMarked)
{
    ASSERT_TRUE(runTool("exiftool", {"-q", "-overwrite_original", "-XMP-dc:Title=From the file", photo_}));
    const QString sidecar = ownSidecar(photo_, 5);
    QFile file(sidecar);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(packet("<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                      "<xmp:Rating>5</xmp:Rating><rdf:li>stray</rdf:li></rdf:Description>"));
    file.close();
    ConsoleLines console;
    const auto item = read(photo_);
    EXPECT_EQ(item->mediaFile().sidecarValidity(), MediaFile::kSidecarRefused);
    EXPECT_EQ(item->metadata().title, QStringLiteral("From the file"));
    EXPECT_FALSE(item->sidecarNote().isEmpty());
    EXPECT_EQ(console.count(QStringLiteral("PushMetaData: sidecar %1 unreadable (its XMP packet does not parse (XMP "
                                           "Toolkit error")
                                .arg(sidecar)),
              1)
        << console.text().toStdString();
}

} // namespace
