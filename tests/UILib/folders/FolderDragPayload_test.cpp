// The local folders and files a drop from another program names: whole
// paths from "/" only.
#include "FolderDragPayload.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(FolderDragPayload, OnlyWholeLocalPathsAreTaken)
{
    const struct
    {
        const char* url;
        const char* path; // nullptr: not taken
    } cases[] = {
        { "file:///home/u/Pictures", "/home/u/Pictures" },
        { "file:///home/u/Pictures/../Desktop/", "/home/u/Desktop" },
        { "file:relative/folder", nullptr },
        { "file::/folder", nullptr }, // ":" first: a Qt resource's name
        { "file:::///folder", nullptr },
        { "http://example.com/folder", nullptr },
        { "folder", nullptr },
    };
    for (const auto& c : cases) {
        const QStringList expected = c.path ? QStringList{ QString::fromUtf8(c.path) } : QStringList();
        EXPECT_EQ(FolderDragPayload::localPaths({ QUrl::fromEncoded(c.url, QUrl::StrictMode) }), expected) << c.url;
    }
}

} // namespace
