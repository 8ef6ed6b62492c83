/*
 * Checks which edit changes make cached renders wrong, how those changes are queued and dropped,
 * and how notices travel between handlers. The first test compares whole edits and single keys
 * without any handler. The InvalidationTest cases then send notices through static functions,
 * which queue entries until an update notice hands them to two installed callbacks. The last tests
 * create handlers that record what reaches them and compare the records. The queue and the
 * callbacks are shared by the whole process, so the fixture empties the queue before a test and
 * removes its callbacks afterwards.
 */
#include "AbstractMediaItemHandler.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "RenderParamsDiffer.h"
#include "TransformParameters.h"

#include <gtest/gtest.h>

namespace {

// The key of a four-letter text, worked out here on its own.
int keyOf(const char* text)
{
    // The first character lands in the highest byte, so "CFex" gives 0x43466578. The cast through
    // uchar keeps a negative char from filling the higher bytes with ones. The text must have at
    // least four characters.
    return int((unsigned(uchar(text[0])) << 24) | (unsigned(uchar(text[1])) << 16) | (unsigned(uchar(text[2])) << 8)
               | unsigned(uchar(text[3])));
}

// One key that leaves cached renders usable, exposure, and two that do not, lens and noise.
const int kExposure = fourCharCode("CFex");
const int kLensVignette = fourCharCode("LMvm");
const int kNoiseChroma = fourCharCode("NPch");

// Builds an edit with the older kind of crop: a text of five numbers, the angle followed by the
// left, top, right and bottom edges as fractions, and a separate switch.
MediaParams croppedTo(const QString& rect, bool enabled)
{
    MediaParams params;
    params.setValue(EditKey::CropAndRotation, rect);
    params.setValue(EditKey::CropEnable, enabled);
    return params;
}

// Builds an edit whose crop sits in a transform on layer 1, given in pixels. The layer is appended
// before anything is written to index 1.
MediaParams withTransformLayer(const QSize& adjusted, bool visible)
{
    MediaParams params;
    params.appendLayer();
    TransformParameters transform;
    transform.setAdjustedSize(1, adjusted);
    params.setValue(1, EditKey::Transform, transform.toJsonString());
    params.setValue(1, EditKey::LayerVisible, visible);
    return params;
}

// A crop counts by its effect and not by its text. A crop that is off, an upright full frame and
// an unreadable text all leave the whole picture, so going from one to another is no difference. A
// full frame turned by 5 does count, and so does a transform crop as long as its layer is visible.
TEST(RenderParamsDiffer, OnlyGeometryLensAndNoiseCount)
{
    MediaParams brighter;
    brighter.setValue(kExposure, 1.5);
    MediaParams lens;
    lens.setValue(kLensVignette, 40);
    MediaParams noise;
    noise.setValue(kNoiseChroma, 25.0);
    const QString half = QStringLiteral("{0, 0, 0, 0.5, 0.5}");
    const QString full = QStringLiteral("{0, 0, 0, 1, 1}");
    struct Case { const char* what; MediaParams a; MediaParams b; bool differ; };
    const Case cases[] = {
        { "exposure only", MediaParams(), brighter, false },
        { "lens correction", MediaParams(), lens, true },
        { "noise reduction", MediaParams(), noise, true },
        { "a crop of an enabled crop", croppedTo(full, true), croppedTo(half, true), true },
        { "a crop while the crop is off", croppedTo(full, false), croppedTo(half, false), false },
        { "the crop switched on", croppedTo(half, false), croppedTo(half, true), true },
        { "the full frame switched on", croppedTo(full, false), croppedTo(full, true), false },
        { "a turned full frame switched on", croppedTo(QStringLiteral("{5, 0, 0, 1, 1}"), false),
          croppedTo(QStringLiteral("{5, 0, 0, 1, 1}"), true), true },
        { "an unreadable crop switched on", croppedTo(QStringLiteral("{a, b}"), false),
          croppedTo(QStringLiteral("{a, b}"), true), false },
        { "an empty crop text beside a crop", croppedTo(QString(), true), croppedTo(half, true), true },
        { "crop on one side only", croppedTo(half, true), croppedTo(full, false), true },
        { "a transform crop", withTransformLayer({ 3000, 2000 }, true), withTransformLayer({ 1500, 1000 }, true), true },
        { "the same transform crop", withTransformLayer({ 3000, 2000 }, true), withTransformLayer({ 3000, 2000 }, true), false },
        { "a hidden transform layer", withTransformLayer({ 3000, 2000 }, false), withTransformLayer({ 1500, 1000 }, false), false },
    };
    // Both orders are tried because taking a crop away must count as much as adding it.
    for (const Case& c : cases) {
        EXPECT_EQ(renderParamsDiffer(c.a, c.b), c.differ) << c.what;
        EXPECT_EQ(renderParamsDiffer(c.b, c.a), c.differ) << c.what << " (swapped)";
    }
    // The TEn keys are tested at the edges of what counts: 2, 9, a and j do, while 1 and k, just
    // outside, do not.
    for (const char* key : { "CrRt", "CrTx", "DFfr", "LMcR", "CFnp", "TEn2", "TEn9", "TEna", "TEnj" })
        EXPECT_TRUE(isRenderCacheKey(keyOf(key))) << key;
    for (const char* key : { "CFex", "TEn1", "TEnk", "CRtE" })
        EXPECT_FALSE(isRenderCacheKey(keyOf(key))) << key;
}

// Writes one line per notice, so that a test can compare content, order and number of notices in
// one step. A batch that comes back as the handler's own goes through a different override and is
// logged without an origin.
class Recorder : public AbstractMediaItemHandler
{
public:
    explicit Recorder(int origin) : AbstractMediaItemHandler(origin) {}
    // Stops in this destructor, while the overrides still exist. Once the base destructor runs, a
    // virtual call no longer reaches Recorder.
    ~Recorder() override { stopHandling(); }

    QStringList log;

protected:
    void mediaItemsBatch(int origin, const MediaList& items, int kind) override
    {
        log << QStringLiteral("batch %1 from %2 of %3").arg(kind).arg(origin).arg(items.size());
    }
    void ownMediaItemsBatch(const MediaList& items, int kind) override
    {
        log << QStringLiteral("own batch %1 of %2").arg(kind).arg(items.size());
    }
    void mediaItemsRenderParamChanged(int origin, const MediaList& items, int key, const QVariant&) override
    {
        // The key is turned into a word, which keeps the packed number out of the expected texts.
        log << QStringLiteral("param %1 from %2 of %3").arg(key == kExposure ? "exposure" : "other").arg(origin).arg(items.size());
    }
    void mediaItemUpdated(int origin, const MediaItemPtr&) override { log << QStringLiteral("updated from %1").arg(origin); }
};

// Records the ids given to the two callbacks as lists, not sets, since the tests also count how
// often the same item is dropped.
class InvalidationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Entries may be left from an earlier test. Flushing before the callbacks are installed
        // keeps them out of dropped and starts the pending count at zero.
        AbstractMediaItemHandler::flushPendingInvalidations();
        AbstractMediaItemHandler::setRenderCacheInvalidator([this](const MediaItemPtr& item) { dropped << item->id(); });
        AbstractMediaItemHandler::setItemRefresher([this](const QUuid& id) { refreshed << id; });
    }
    void TearDown() override
    {
        // The lambdas hold a pointer to this fixture, which is destroyed after each test, so they
        // must not stay installed.
        AbstractMediaItemHandler::setRenderCacheInvalidator({});
        AbstractMediaItemHandler::setItemRefresher({});
    }

    std::shared_ptr<ImageMediaItem> item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
    QList<QUuid> dropped;
    QList<QUuid> refreshed;
};

TEST_F(InvalidationTest, ChangesThatRenderDifferentlyAreDroppedAtTheNextUpdate)
{
    // A rating does not show in a render, so these three notices queue two entries, one for the
    // orientation and one for the uncropped size.
    AbstractMediaItemHandler::notifyPropertyChanged(9, item, MPR_StarRating, 5u);
    AbstractMediaItemHandler::notifyPropertyChanged(9, item, MPR_OriginalOrientation, 6);
    AbstractMediaItemHandler::notifyPropertyChanged(9, item, MPR_UncroppedSize, QSize(10, 10));
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 2);
    EXPECT_TRUE(dropped.isEmpty()) << "nothing goes before the update";
    // The update notice empties the queue. Entries are not merged: the item was queued twice, so
    // its id is dropped and refreshed twice.
    AbstractMediaItemHandler::notifyItemsUpdated(9, { item });
    EXPECT_EQ(dropped, (QList<QUuid> { item->id(), item->id() }));
    EXPECT_EQ(refreshed, dropped);
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 0);

    // A new history that only brightens does not count; one that crops does.
    item->setCropEnabled(true);
    // Starting from the item's own edit leaves the exposure as the sole difference between the
    // two.
    MediaParams brighter = item->params();
    brighter.setValue(kExposure, 1.0);
    AbstractMediaItemHandler::notifyPropertyChanged(9, item, MPR_EditHistory,
                                                    QVariant::fromValue(MediaParamsHistory(brighter, QString())));
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 0);
    // The crop is switched on in this copy as well, so the half-size rectangle takes effect and
    // queues an entry.
    MediaParams cropped = item->params();
    cropped.setValue(EditKey::CropAndRotation, QStringLiteral("{0, 0, 0, 0.5, 0.5}"));
    AbstractMediaItemHandler::notifyPropertyChanged(9, item, MPR_EditHistory,
                                                    QVariant::fromValue(MediaParamsHistory(cropped, QString())));
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 1);

    // The file's content, not its size, makes old renders wrong.
    AbstractMediaItemHandler::notifyMediaFileChanged(9, item, item->mediaFile(), { MPR_FileSize });
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 1);
    AbstractMediaItemHandler::notifyMediaFileChanged(9, item, item->mediaFile(), { MPR_FileSize, MPR_FileHash });
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 2);
    // This notice flushes too. Two ids from the first update plus the two entries queued since,
    // for the history and for the file hash, make four.
    AbstractMediaItemHandler::notifyItemsChanged(9, { item }, 0);
    EXPECT_EQ(dropped.size(), 4);
}

TEST_F(InvalidationTest, OnlyKeysThatShapeRendersAreTested)
{
    item->setCropEnabled(true);
    // Exposure is no render key, and the full-frame rectangle has the same effect as no crop, so
    // neither notice queues anything. The rectangle after them cuts the width in half and does.
    AbstractMediaItemHandler::notifyRenderParamChanged(9, item, kExposure, 2.0);
    AbstractMediaItemHandler::notifyRenderParamChanged(9, item, EditKey::CropAndRotation, QStringLiteral("{0, 0, 0, 1, 1}"));
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 0);
    AbstractMediaItemHandler::notifyRenderParamChanged(9, item, EditKey::CropAndRotation, QStringLiteral("{0, 0, 0, 0.5, 1}"));
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 1);

    // Of several keys the first that can change renders decides.
    const auto other = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
    // Exposure is passed over, so the lens value decides. It is 0, the default, and the noise
    // value of 30 behind it no longer matters.
    AbstractMediaItemHandler::notifyItemsRenderParamValuesChanged(9, { item, other }, { kExposure, kLensVignette, kNoiseChroma },
                                                                  { 1.0, 0, 30.0 });
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 1) << "the lens value is the default";
    // The lens value of 50 now decides for both items, which adds one entry each: 1 + 2 = 3.
    AbstractMediaItemHandler::notifyItemsRenderParamValuesChanged(9, { item, other }, { kExposure, kLensVignette, kNoiseChroma },
                                                                  { 1.0, 50, 0.0 });
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 3);

    MediaParams lens;
    lens.setValue(kLensVignette, 50);
    // A whole new edit is judged as well, and its lens value adds the fourth entry.
    AbstractMediaItemHandler::notifyRenderParamsChanged(9, other, lens, MediaParamsHistory::Replace);
    EXPECT_EQ(AbstractMediaItemHandler::pendingInvalidationCount(), 4);
    // Nothing was flushed before this call, so all four entries reach the callback here.
    AbstractMediaItemHandler::notifyItemsRenderParamsUpdated(9, {});
    EXPECT_EQ(dropped.size(), 4) << "an update flushes even without items";
}

// The sender is told apart by object and not by origin: sameClass shares the 7 but gets the
// ordinary batch. Each log holds a single line, which also shows that the empty batch was not
// sent.
TEST(AbstractMediaItemHandler, ABatchGoesBackToItsSenderAsItsOwn)
{
    Recorder sender(7), sameClass(7), listener(5);
    const MediaList items { std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(4, 4)) };
    sender.notifyOwnBatch(items, AbstractMediaItemHandler::CopiesAdded);
    sender.notifyOwnBatch({}, AbstractMediaItemHandler::CopiesAdded);
    EXPECT_EQ(sender.log, QStringList { "own batch 2 of 1" });
    EXPECT_EQ(sameClass.log, QStringList { "batch 2 from 7 of 1" }) << "another handler of the sender's class";
    EXPECT_EQ(listener.log, QStringList { "batch 2 from 7 of 1" });
}

// Unlike a batch, these notices reach the sender in the same form as the others. An origin of -1
// filters nothing, neither as a handler's own origin nor as the sender's. Comparing whole lists
// checks the order too.
TEST(AbstractMediaItemHandler, EveryHandlerHearsEveryNoticeTheSenderIncluded)
{
    // Constructing a handler is enough for it to hear notices; no further call is made here.
    Recorder sender(7), sameClass(7), listener(5), all(-1);
    const MediaList items { std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(4, 4)) };
    AbstractMediaItemHandler::notifyItemsRenderParamChanged(7, items, kExposure, 1.0);
    AbstractMediaItemHandler::notifyItemUpdated(7, items.first());
    AbstractMediaItemHandler::notifyItemUpdated(-1, items.first());
    const QStringList heard { "param exposure from 7 of 1", "updated from 7", "updated from -1" };
    for (const Recorder* handler : { &sender, &sameClass, &listener, &all })
        EXPECT_EQ(handler->log, heard) << "handler " << handler->originId();
}

// Follows single-property notices only.
class SinglePropertyHandler : public AbstractMediaItemHandler
{
public:
    SinglePropertyHandler() : AbstractMediaItemHandler(5) {}
    ~SinglePropertyHandler() override { stopHandling(); }

    QList<int> heard;

protected:
    void mediaItemPropertyChanged(int, const MediaItemPtr&, int property, const QVariant&) override { heard << property; }
};

// Follows two notices: several properties of one item, and one property across several items. Both
// end up in the same list, so a test sees them in the order they came.
class PropertiesHandler : public AbstractMediaItemHandler
{
public:
    PropertiesHandler() : AbstractMediaItemHandler(6) {}
    ~PropertiesHandler() override { stopHandling(); }

    QList<QVector<int>> heard;

protected:
    void mediaItemPropertiesChanged(int, const MediaItemPtr&, const QVector<int>& properties,
                                    const QVector<QVariant>&) override
    {
        heard << properties;
    }
    void mediaItemsPropertyValuesChanged(int, const MediaList& items, int property, const QVector<QVariant>&) override
    {
        // For many items the entry is the property and the item count, so a notice without items
        // shows as a 0 in second place.
        heard << QVector<int> { property, int(items.size()) };
    }
};

// A notice of several properties is not split into single ones, and a single one is not widened
// into a list. Each handler therefore hears one of the two notices; a class that needs both has to
// override both methods.
TEST(AbstractMediaItemHandler, ANoticeOfSeveralPropertiesReachesOnlyThoseWhoFollowIt)
{
    SinglePropertyHandler single;
    PropertiesHandler several;
    const auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(4, 4));
    AbstractMediaItemHandler::notifyPropertiesChanged(2, item, { MPR_StarRating, MPR_Title }, { 3u, QStringLiteral("t") });
    AbstractMediaItemHandler::notifyPropertyChanged(2, item, MPR_StarRating, 4u);
    EXPECT_EQ(single.heard, QList<int> { MPR_StarRating }) << "only the single notice";
    EXPECT_EQ(several.heard, (QList<QVector<int>> { { MPR_StarRating, MPR_Title } }));
}

TEST(AbstractMediaItemHandler, NoticesThatCannotHoldAreNotSentAndEmptyOnesAre)
{
    PropertiesHandler handler;
    const auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(4, 4));
    // Three notices are held back: one without an item, one with two properties but one value, and
    // one with one item but two values. A receiver can thus walk both lists with one index.
    AbstractMediaItemHandler::notifyPropertiesChanged(2, nullptr, { MPR_StarRating }, { 3u });
    AbstractMediaItemHandler::notifyPropertiesChanged(2, item, { MPR_StarRating, MPR_Title }, { 3u });
    AbstractMediaItemHandler::notifyItemsPropertyValuesChanged(2, { item }, MPR_StarRating, { 1u, 2u });
    EXPECT_TRUE(handler.heard.isEmpty()) << "no item, or lists out of step";

    // Two empty lists are in step, so these are sent, and a receiver has to cope with a list that
    // has no first element.
    AbstractMediaItemHandler::notifyPropertiesChanged(2, item, {}, {});
    AbstractMediaItemHandler::notifyItemsPropertyValuesChanged(2, {}, MPR_StarRating, {});
    EXPECT_EQ(handler.heard, (QList<QVector<int>> { {}, { MPR_StarRating, 0 } }));
}

} // namespace
