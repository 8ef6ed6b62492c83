/*
 * Covers cutting, copying and pasting media items between collections, and the marking of items
 * whose camera profile checksum is out of date. A RecordingHandler turns the notices it receives
 * into strings, so a test can compare the stored properties as well as the order of the notices: a
 * "changing" entry comes before its "updated" entry. The clipboard keeps its items, their source
 * and the cut flag from one call to the next, and batch notices about removed items take them out
 * again.
 */
#include "ImageMediaItem.h"
#include "MediaItemInspector.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsClipboardModel.h"
#include "VirtualPaths.h"

#include <gtest/gtest.h>

namespace {

// Another handler of the process: records what it is told.
class RecordingHandler : public AbstractMediaItemHandler
{
public:
    RecordingHandler()
        : AbstractMediaItemHandler(99)
    {
    }
    // The call belongs in this destructor: once it has finished, virtual calls no longer reach the
    // overrides below, and notices is gone.
    ~RecordingHandler() override { stopHandling(); }

    QStringList notices;

protected:
    void mediaItemPropertyChanged(int origin, const MediaItemPtr&, int property, const QVariant&) override
    {
        // The property is written in base 16 without a prefix, so the long number in the expected
        // notices is hexadecimal text.
        notices << QStringLiteral("changing %1 %2").arg(origin).arg(property, 0, 16);
    }
    void mediaItemPropertiesChanged(int origin, const MediaItemPtr&, const QVector<int>& properties,
                                    const QVector<QVariant>&) override
    {
        notices << QStringLiteral("changing %1 %2 properties").arg(origin).arg(properties.size());
    }
    void mediaItemsUpdated(int origin, const MediaList& items) override
    {
        notices << QStringLiteral("updated %1 %2").arg(origin).arg(items.size());
    }
};

VirtualPath coll(const char* name)
{
    return VirtualPath(VirtualPath::CollectionScheme, QString::fromUtf8(name));
}

// A fresh random id per call keeps two items with the same collections distinct.
MediaItemPtr itemIn(const QList<VirtualPath>& paths)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
    item->setVirtualPaths(VirtualPaths(paths));
    return item;
}

// Returned as a set, so comparisons do not depend on the order in which a paste stores the paths.
VirtualPathSet pathsOf(const MediaItemPtr& item)
{
    return item->property(MPR_VirtualPaths).value<VirtualPaths>().toSet();
}

UniPath at(const VirtualPath& path)
{
    return UniPath(path, 0);
}

TEST(MediaItemsClipboard, ACutMovesItemsFromOneCollectionToAnother)
{
    RecordingHandler handler;
    MediaItemsClipboardModel clipboard;
    const MediaItemPtr a = itemIn({ coll("Trip"), coll("Best") });
    const MediaItemPtr b = itemIn({ coll("Trip") });
    // a is given twice but held once, hence a count of 2.
    ASSERT_TRUE(clipboard.cut(at(coll("Trip")), { a, b, a }));
    EXPECT_EQ(clipboard.count(), 2);
    EXPECT_TRUE(clipboard.isCut());

    EXPECT_TRUE(clipboard.paste(at(coll("Home"))));
    // Pasting a cut swaps the source for the target and leaves other collections alone: a goes
    // from Trip, Best to Home, Best. Each of the two items gets its own pair of notices.
    EXPECT_EQ(pathsOf(a), (VirtualPathSet { coll("Home"), coll("Best") }));
    EXPECT_EQ(pathsOf(b), VirtualPathSet { coll("Home") });
    EXPECT_EQ(handler.notices, (QStringList { "changing 7 65786979", "updated 7 1", "changing 7 65786979", "updated 7 1" }));
    // A pasted cut is used up: the clipboard empties itself, so a second paste has nothing to work
    // on and returns false.
    EXPECT_TRUE(clipboard.isEmpty());
    EXPECT_FALSE(clipboard.paste(at(coll("Other"))));
}

TEST(MediaItemsClipboard, SourcesAndTargetsThatDoNotCount)
{
    RecordingHandler handler;
    MediaItemsClipboardModel clipboard;
    const MediaItemPtr a = itemIn({ coll("Trip") });

    // A cut from a folder is a copy.
    ASSERT_TRUE(clipboard.cut(UniPath::fromFolder(QStringLiteral("/photos/"), 0), { a }));
    EXPECT_FALSE(clipboard.isCut());
    // A refused cut or copy must leave the earlier contents alone, which is why the source is
    // still the folder and the count still 1 further down.
    EXPECT_FALSE(clipboard.cut(UniPath(), { a }));
    EXPECT_FALSE(clipboard.copy(at(VirtualPath()), { a }));
    EXPECT_FALSE(clipboard.copy(at(coll("Trip")), {}));
    EXPECT_EQ(clipboard.source().kind(), UniPath::FolderPath);

    // Neither a folder nor an empty collection path can be a target, and the failed attempts keep
    // the item for the next paste.
    EXPECT_FALSE(clipboard.paste(UniPath::fromFolder(QStringLiteral("/elsewhere/"), 0)));
    EXPECT_FALSE(clipboard.paste(at(VirtualPath())));
    EXPECT_EQ(clipboard.count(), 1);
    // The cut from a folder counts as a copy, so Home is added and Trip stays.
    EXPECT_TRUE(clipboard.paste(at(coll("Home"))));
    EXPECT_EQ(pathsOf(a), (VirtualPathSet { coll("Trip"), coll("Home") }));

    // Pasting where the items were cut from changes nothing and says nothing.
    handler.notices.clear();
    ASSERT_TRUE(clipboard.cut(at(coll("Trip")), { a }));
    // The paste still returns true and still empties the clipboard, although no property changes.
    EXPECT_TRUE(clipboard.paste(at(coll("Trip"))));
    EXPECT_TRUE(handler.notices.isEmpty());
    EXPECT_TRUE(clipboard.isEmpty());
}

TEST(MediaItemsClipboard, ItemsThatLeaveTheCatalogLeaveTheClipboard)
{
    MediaItemsClipboardModel clipboard;
    const MediaItemPtr a = itemIn({ coll("Trip") });
    const MediaItemPtr b = itemIn({ coll("Trip") });
    ASSERT_TRUE(clipboard.cut(at(coll("Trip")), { a, b }));
    // A batch notice about added copies concerns the same item but must not drop it.
    AbstractMediaItemHandler::notifyBatch(3, { a }, AbstractMediaItemHandler::CopiesAdded);
    EXPECT_EQ(clipboard.count(), 2);
    AbstractMediaItemHandler::notifyBatch(3, { a }, AbstractMediaItemHandler::ItemsRemoved);
    EXPECT_EQ(clipboard.count(), 1);
    EXPECT_TRUE(clipboard.isCut());
    // When the last item leaves, the cut flag and the source are cleared too, as if nothing had
    // been cut.
    AbstractMediaItemHandler::notifyBatch(3, { b }, AbstractMediaItemHandler::CopiesRemoved);
    EXPECT_TRUE(clipboard.isEmpty());
    EXPECT_FALSE(clipboard.isCut());
    EXPECT_EQ(clipboard.source().kind(), UniPath::NoPath);
}

TEST(MediaItemInspector, ReMarksOnlyItemsReadWithAnOlderProfileChecksum)
{
    RecordingHandler handler;
    MediaItemInspector inspector(QStringLiteral("sum-2"));
    const auto make = [](int validity, const char* checksum, int fileType = 0) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), fileType, 1, QSize(10, 10));
        item->setProperty(MPR_FileValidity, validity);
        item->setProperty(MPR_CameraProfileVersion, QString::fromUtf8(checksum));
        return item;
    };
    const MediaItemPtr stale = make(2, "sum-1");
    const MediaItemPtr current = make(2, "sum-2");
    const MediaItemPtr valid = make(0, "sum-1");
    const MediaItemPtr otherType = make(2, "sum-1", 1);
    // An item is marked when its validity is not 0, its file type is 0 and its checksum differs
    // from the inspector's. current, valid and otherType each miss one of these, and the null
    // pointer must be passed over.
    inspector.inspect({ stale, current, valid, otherType, MediaItemPtr() });
    EXPECT_EQ(stale->property(MPR_FileValidity).toInt(), 0x1FFF);
    EXPECT_EQ(stale->property(MPR_CameraProfileVersion).toString(), QStringLiteral("sum-2"));
    EXPECT_EQ(current->property(MPR_FileValidity).toInt(), 2);
    EXPECT_EQ(valid->property(MPR_FileValidity).toInt(), 0);
    EXPECT_EQ(otherType->property(MPR_FileValidity).toInt(), 2);
    EXPECT_EQ(handler.notices, (QStringList { "changing 5 2 properties", "updated 5 1" }));

    // Marked once, never again; an empty checksum marks nothing.
    inspector.inspect({ stale });
    // The first inspection stored "sum-2" in stale, so inspecting it again finds nothing to
    // change.
    MediaItemInspector blind { QString() };
    blind.inspect({ make(2, "sum-1") });
    EXPECT_EQ(handler.notices.size(), 2);
}

} // namespace
