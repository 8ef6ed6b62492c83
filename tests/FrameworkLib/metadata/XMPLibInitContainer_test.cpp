#include "XMPLibInitContainer.h"

#include "MetaDataIO.h"
#include "XmpNamespaceUris.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Values under the program's own prefixes survive a write and a read of an XMP
// packet, which only works once the namespaces are registered.
TEST(XMPLibInitContainer, OwnNamespacesRoundTrip)
{
    XMPLibInitContainer container;

    Exiv2::XmpData data;
    data["Xmp.brackenfoldlumivane.ImageHash"] = "abc123";
    data["Xmp.stVC.Name"] = "Copy 1";
    std::string packet;
    ASSERT_EQ(Exiv2::XmpParser::encode(packet, data), 0);
    EXPECT_NE(packet.find(XMPLibInitContainer::kLumivaneNamespace), std::string::npos);

    Exiv2::XmpData read;
    ASSERT_EQ(Exiv2::XmpParser::decode(read, packet), 0);
    EXPECT_EQ(read["Xmp.brackenfoldlumivane.ImageHash"].toString(), "abc123");
    EXPECT_EQ(read["Xmp.stVC.Name"].toString(), "Copy 1");
}

// Reading metadata while other threads encode XMP: every encode registers the
// program's namespaces with the toolkit again, removing each for a moment, and
// a packet parsed in that moment would read as damaged. The program's reads
// and encodes take turns, so every read finds its values and every encode
// succeeds.
TEST(XMPLibInitContainer, ReadsBesideEncodesFindEveryValue)
{
    XMPLibInitContainer container;
    Exiv2::XmpData data;
    data["Xmp.brackenfoldlumivane.ImageHash"] = "abc123";
    data["Xmp.xmp.Rating"] = "3";
    std::string packet;
    ASSERT_EQ(Exiv2::XmpParser::encode(packet, data), 0);

    std::atomic<int> unread{0}, unwritten{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 4000; ++i) {
                Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(Exiv2::ImageType::xmp);
                image->xmpData()["Xmp.brackenfoldlumivane.ImageHash"] = "def456";
                XmpNamespaceUris::prepareForWriting(*image);
                if (image->xmpPacket().find(XMPLibInitContainer::kLumivaneNamespace) == std::string::npos)
                    ++unwritten;
            }
        });
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 4000; ++i) {
                MetaDataIO::ImagePtr image = OpenExivFromMemory(reinterpret_cast<const unsigned char*>(packet.data()),
                                                                long(packet.size()));
                if (!image || image->xmpData().findKey(Exiv2::XmpKey("Xmp.brackenfoldlumivane.ImageHash")) ==
                                  image->xmpData().end())
                    ++unread;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(unread, 0);
    EXPECT_EQ(unwritten, 0);
}
