#include "XMPLibInitContainer.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <string>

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
