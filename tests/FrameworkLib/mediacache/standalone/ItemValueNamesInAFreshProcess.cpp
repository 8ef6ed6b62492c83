// The names under which item values travel are known as soon as the cache's
// types are registered, in a process that never builds a window or a model.
// Its own program, since a type once registered stays for the process.
#include "MediaCacheMetaTypes.h"
#include "MediaItem.h"
#include "MediaItemCodes.h"
#include "MediaItemPropertyID.h"
#include "VirtualPath.h"

#include <QMetaType>
#include <QVariant>

#include <tuple>

#include <gtest/gtest.h>

TEST(ItemValueNamesInAFreshProcess, PathSetsAreKnownByTheirNames)
{
    registerMediaCacheMetaTypes();
    for (const char* name : {"VirtualPaths", "KeywordPaths", "CollectionPaths", "FilePathString", "MediaFileType"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    EXPECT_NE(QMetaType::type("KeywordPaths"), QMetaType::type("CollectionPaths"));

    const QSet<VirtualPath> sea{VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Sea"))};
    const QSet<VirtualPath> trips{VirtualPath(VirtualPath::CollectionScheme, QStringLiteral("Trips"))};
    MediaItem item;
    item.setProperty(MPR_Keywords, QVariant::fromValue(sea));
    item.setProperty(MPR_Collections, QVariant::fromValue(trips));
    // Each set is told by its name, and still reads as a plain set.
    for (auto [id, name, paths] : {std::make_tuple(int(MPR_Keywords), "KeywordPaths", sea),
                                   std::make_tuple(int(MPR_Collections), "CollectionPaths", trips)}) {
        const QVariant held = item.property(id);
        EXPECT_STREQ(held.typeName(), name);
        EXPECT_EQ(held.value<QSet<VirtualPath>>(), paths) << name;
    }
    EXPECT_EQ(item.property(MPR_Keywords).value<KeywordPaths>(), KeywordPaths(sea));
}

TEST(ItemValueNamesInAFreshProcess, OverallValidityIsAPlainMovableValue)
{
    registerMediaCacheMetaTypes();
    const QMetaType::TypeFlags flags = QMetaType::typeFlags(QMetaType::type("MediaItemOverallValidity"));
    EXPECT_TRUE(flags & QMetaType::MovableType);
    EXPECT_FALSE(flags & (QMetaType::NeedsConstruction | QMetaType::NeedsDestruction));
}
