// The names under which item values travel are known as soon as the cache's
// types are registered, in a process that never builds a window or a model.
// Its own program, since a type once registered stays for the process.
#include "MediaCacheMetaTypes.h"
#include "VirtualPath.h"

#include <QMetaType>
#include <QVariant>

#include <gtest/gtest.h>

TEST(ItemValueNamesInAFreshProcess, PathSetsAreKnownByTheirNames)
{
    registerMediaCacheMetaTypes();
    for (const char* name : {"VirtualPaths", "KeywordPaths", "CollectionPaths", "FilePathString", "MediaFileType"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    // An item's keywords read back from a variant found by that name.
    const KeywordPaths keywords{VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Sea"))};
    QVariant held(QMetaType::type("KeywordPaths"), &keywords);
    EXPECT_EQ(held.value<KeywordPaths>(), keywords);
}
