/*
 * Drives AutoManager from selection to stored edit, with a one-column model and a scripted render
 * manager around it. A start call reads the selected rows and turns the usable ones into analysis
 * requests, which FakeRenderManager records; the test then answers them by id with succeed or
 * failRender. An accepted answer comes back through the model as one ReplaceParamsRole write and
 * one undo step, both logged by ItemsModel. Deselecting, resetting the model or calling cancel
 * must drop the renders in flight, and inProgressChanged reports the new total each time. Choices
 * live in SharedSettings, so the fixture redirects and clears these before it builds a manager.
 */
#include "AutoManager.h"

#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"
#include "MediaItemsCountTracker.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "FakeRenderManager.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Parameter keys that the proposals and edits below share; the merge test writes kBlacks and
// kExposure by hand, so that it can tell kept values from merged ones.
const int kExposure = fourCharCode("CFex");
const int kHaze = fourCharCode("Cdhz");
const int kBlacks = fourCharCode("20bl");

// The real render manager over a recording media cache; the test answers
// the renders through it.
class ScriptedRenderManager : public FakeRenderManager
{
public:
    // Gives the tests a public way to answer a render as failed; successful answers go through
    // succeed directly.
    void failRender(int renderId) { fail(renderId); }
};

// One column of items, each with its current edit; writes and undo steps are
// logged.
class ItemsModel : public MediaItemsModel
{
public:
    // One call of setRenderParamsAt. It keeps plain row numbers instead of QModelIndex objects,
    // which are not meant to be stored beyond the call that received them.
    struct UndoStep
    {
        QList<int> rows;
        QVariant description;
        bool all;
    };

    // Members are initialised in the order of their declaration, so m_selection already exists
    // when countTracker() is called; that is why tracker is declared after the private block.
    ItemsModel()
        : m_selection(this)
        , tracker(countTracker())
    {
    }

    void addItem(const MediaItemPtr &item)
    {
        // First and last new row are both the size before the append, which is why the signal pair
        // has to enclose it. An edit is appended with its item, so the two lists stay equally long
        // and one row number serves both.
        beginInsertRows(QModelIndex(), m_items.size(), m_items.size());
        m_items.append(item);
        m_edits.append(MediaParams());
        endInsertRows();
    }
    void addImage(int width, int height)
    {
        auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(width, height));
        // The number is the row the image is about to get: the first one added to an empty model
        // is image0.jpg.
        image->setFileName(QStringLiteral("image%1.jpg").arg(m_items.size()));
        addItem(image);
    }
    // Adds to the selection, since the Select flag is passed without Clear: select({0}) followed
    // by select({1}) leaves both rows selected.
    void select(const QList<int> &rows)
    {
        for (int row : rows)
            m_selection.select(index(row, 0), QItemSelectionModel::Select);
    }
    void deselect(int row) { m_selection.select(index(row, 0), QItemSelectionModel::Deselect); }
    // Announces a reset but keeps items and edits. QItemSelectionModel clears itself on a reset
    // without emitting selectionChanged, so this reaches the manager by another way than deselect
    // does.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        // The range check here protects the accessors below: they test only isValid() and then use
        // the row unchecked in m_items and m_edits.
        if (parent.isValid() || column != 0 || row < 0 || row >= m_items.size())
            return QModelIndex();
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex &) const override { return QModelIndex(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // Rows exist only under the invalid root index, which keeps the model a flat list.
        return parent.isValid() ? 0 : m_items.size();
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        if (role == MediaItemRole)
            return QVariant::fromValue(m_items.at(index.row()));
        // Hands out the edit as it stands at the moment of the call, so edits a test makes while
        // an analysis runs are seen by whoever reads this role afterwards.
        if (role == MediaParamsRole)
            return QVariant::fromValue(m_edits.at(index.row()));
        return QVariant();
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid())
            return false;
        // Logged before the role is looked at, so a write under an unexpected role also shows up
        // in the tests that demand no writes or exactly one. No dataChanged is emitted.
        writes.append({index.row(), role});
        if (role == ReplaceParamsRole)
            m_edits[index.row()] = value.value<MediaParams>();
        return true;
    }

    QItemSelectionModel *selectionModel() const override
    {
        // The selection model is a member and stays owned by this model; the cast is needed
        // because the overridden method is const while callers get a pointer they can change the
        // selection through.
        return const_cast<QItemSelectionModel *>(&m_selection);
    }
    // Overriding one overload hides the base class's others of that name; the using declaration
    // below makes them visible again.
    QVariant displayParamValue(int) const override { return QVariant(); }
    bool setDisplayParam(const QModelIndex &, const QVariant &, int) override { return false; }
    using MediaItemsModel::displayParamValue;
    QModelIndex indexForFlatRow(int position) const override { return index(position, 0); }
    int mediaItemCount() const override { return rowCount(); }
    QModelIndex indexForUuid(const QUuid &) const override { return QModelIndex(); }
    QModelIndex indexForMediaItem(const MediaItemPtr &) const override { return QModelIndex(); }
    MediaItemPtr mediaItem(const QModelIndex &index) const override
    {
        // An invalid index yields an empty MediaItem rather than a null pointer, so the result can
        // be dereferenced without a check.
        return index.isValid() ? m_items.at(index.row()) : std::make_shared<MediaItem>();
    }
    QModelIndex indexOfMediaItem(const MediaItemPtr &) const override { return QModelIndex(); }
    void reload() override {}
    void addMoreMediaItems(const VirtualPath &, const MediaList &, bool) override {}
    void addMediaItems(const MediaList &) override {}
    void removeMediaItems(const MediaList &) override {}
    Qt::ItemFlags flags(const QModelIndex &index) const override { return QAbstractItemModel::flags(index); }
    // Only logs the step. The edit itself arrives through setData, which lets the tests count
    // writes and undo steps separately.
    void setRenderParamsAt(const QModelIndexList &indexes, const QVariant &description,
                           bool all) override
    {
        UndoStep step{{}, description, all};
        for (const QModelIndex &index : indexes)
            step.rows.append(index.row());
        undoSteps.append(step);
    }

    // The reference points into m_edits, so it must not be kept across addItem, which can move the
    // list's elements.
    MediaParams &edit(int row) { return m_edits[row]; }

    QList<QPair<int, int>> writes; // row, role
    QList<UndoStep> undoSteps;

private:
    QList<MediaItemPtr> m_items;
    QList<MediaParams> m_edits;
    QItemSelectionModel m_selection;

public:
    // Comes from the base class and is not deleted here. Tests emit its countChanged themselves to
    // report any selection count they like, whatever is really selected.
    MediaItemsCountTracker *tracker;
};

// Builds an analysis answer with its values on layer 0. The manager decides which layer of the
// edit they end up on, as the merge test shows.
MediaParams proposal(const QHash<int, QVariant> &values)
{
    MediaParams result;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        result.setValue(0, it.key(), it.value());
    return result;
}

// The manager gets pointers to model and renders, so it is declared last: members are destroyed in
// reverse order, and it goes while both are still alive.
class AutoManagerTest : public ::testing::Test
{
protected:
    // The preferences go to a folder of their own, kept to the end of the run
    // so that later tests never write into the user's real settings.
    static void SetUpTestSuite()
    {
        MediaItem::registerMetaType();
        MediaParams::registerMetaType();
        static QTemporaryDir folder;
        // setPath affects only QSettings objects created afterwards, so both calls must come
        // before the first value is written.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        QSettings().setValue(QStringLiteral("User Folder"), folder.path());
        SharedSettings::updateFilePath();
    }

    void SetUp() override
    {
        // Actions with shortcuts need the GUI application's shortcut map.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a QGuiApplication";
        // Must precede the construction below, because a new manager loads its stored choices;
        // otherwise one test's strengths and checks would become the next test's starting values.
        // On a skip the manager stays null, but the test body does not run either.
        SharedSettings().remove(QStringLiteral("AutoManager"));
        manager.reset(new AutoManager(&model, &renders));
    }

    ItemsModel model;
    ScriptedRenderManager renders;
    std::unique_ptr<AutoManager> manager;
};
} // namespace

// Also pins the order of autoTypes() and the answers for numbers outside the enumeration: 7 gives
// a null name and unchecked, -1 gives strength 0, with no failure in either case.
TEST_F(AutoManagerTest, StartsWithEveryCategoryAtHalfStrength)
{
    using A = AutoManager;
    EXPECT_EQ(manager->objectName(), "AutoManager");
    EXPECT_EQ(manager->autoTypes(),
              (QList<A::AutoType>{A::WhiteBalance, A::Exposure, A::Tone, A::DynamicContrast,
                                  A::HazeLevel}));
    for (A::AutoType type : manager->autoTypes()) {
        EXPECT_TRUE(manager->isChecked(type));
        EXPECT_EQ(manager->strength(type), 50);
        EXPECT_EQ(manager->bias(type), 0.0f);
    }
    EXPECT_EQ(A::autoTypeName(A::HazeLevel), "Haze Level");
    EXPECT_EQ(A::autoTypeName(A::DynamicContrast), "Dynamic Contrast");
    EXPECT_EQ(A::autoTypeName(A::AutoType(7)), QString());
    EXPECT_FALSE(manager->isChecked(A::AutoType(7)));
    EXPECT_EQ(manager->strength(A::AutoType(-1)), 0);
}

// A strength above 100 is kept as given: 150 reads back as 150. A bias is taken for Exposure,
// while for Tone it is dropped without a signal, so the spy sees one biasChanged from two calls
// and its argument must name Exposure.
TEST_F(AutoManagerTest, SettersStoreAndAnnounce)
{
    QSignalSpy checked(manager.get(), &AutoManager::checkedChanged);
    QSignalSpy strength(manager.get(), &AutoManager::strengthChanged);
    QSignalSpy bias(manager.get(), &AutoManager::biasChanged);

    manager->setChecked(AutoManager::Tone, true); // unchanged, still announced
    manager->setStrength(AutoManager::Exposure, 150);
    manager->setBias(AutoManager::Tone, 1.0f);
    manager->setBias(AutoManager::Exposure, -1.5f);

    EXPECT_EQ(checked.count(), 1);
    EXPECT_EQ(manager->strength(AutoManager::Exposure), 150);
    EXPECT_EQ(strength.count(), 1);
    EXPECT_EQ(manager->bias(AutoManager::Tone), 0.0f);
    ASSERT_EQ(bias.count(), 1);
    EXPECT_EQ(bias.at(0).at(0).value<AutoManager::AutoType>(), AutoManager::Exposure);
    EXPECT_EQ(manager->bias(AutoManager::Exposure), -1.5f);
}

TEST_F(AutoManagerTest, ChoicesReturnAfterARestart)
{
    manager->setChecked(AutoManager::HazeLevel, false);
    manager->setStrength(AutoManager::WhiteBalance, 80);
    manager->setBias(AutoManager::Exposure, 0.5f);
    // The first manager is gone before anything is read back, so the values can only come from the
    // store.
    manager.reset();

    {
        SharedSettings stored;
        // The number in a key is the type's value: 4 is HazeLevel, 0 WhiteBalance and 1 Exposure.
        // The test sets no bias for type 2, and none may be stored for it. The enclosing scope
        // closes this settings object before the second manager is built.
        EXPECT_FALSE(stored.value("AutoManager/4/checked").toBool());
        EXPECT_EQ(stored.value("AutoManager/0/strength").toInt(), 80);
        EXPECT_EQ(stored.value("AutoManager/1/bias").toFloat(), 0.5f);
        EXPECT_FALSE(stored.contains("AutoManager/2/bias"));
    }

    manager.reset(new AutoManager(&model, &renders));
    EXPECT_FALSE(manager->isChecked(AutoManager::HazeLevel));
    EXPECT_TRUE(manager->isChecked(AutoManager::Tone));
    EXPECT_EQ(manager->strength(AutoManager::WhiteBalance), 80);
    EXPECT_EQ(manager->bias(AutoManager::Exposure), 0.5f);
}

TEST_F(AutoManagerTest, ActionsFollowTheSelectionCount)
{
    // The identifiers must be spelled exactly as registered, here "autoEhance"; the lookup goes
    // through the application-wide ShortcutManager, not through the manager under test.
    QAction *enhance = ShortcutManager::instance()->actionForIdentifier("autoEhance");
    QAction *all = ShortcutManager::instance()->actionForIdentifier("autoEhanceAll");
    ASSERT_TRUE(enhance && all);
    EXPECT_EQ(enhance->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
    EXPECT_EQ(all->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J));
    EXPECT_EQ(enhance->property("category").toStringList(),
              (QStringList{"Creative Editing", "Basic Panel"}));
    // Enabled although nothing is selected: the state changes only once a count has been
    // announced.
    EXPECT_TRUE(enhance->isEnabled());

    // The first argument is what counts here: 0 disables both actions and 2 enables them, while
    // the other arguments stay the same.
    emit model.tracker->countChanged(0, 10, 10, false);
    EXPECT_FALSE(enhance->isEnabled());
    EXPECT_FALSE(all->isEnabled());
    emit model.tracker->countChanged(2, 10, 10, false);
    EXPECT_TRUE(enhance->isEnabled());
    EXPECT_TRUE(all->isEnabled());

    model.addImage(400, 300);
    model.select({0});
    // Triggering the action must lead to the same request as calling startAutoEnhance directly.
    enhance->trigger();
    EXPECT_EQ(renders.requests.size(), 1);
}

TEST_F(AutoManagerTest, SecondManagerWorksWithoutActions)
{
    // The fixture's manager is still alive, so this one is built while the action identifiers are
    // already in use. It must start renders without actions of its own.
    AutoManager second(&model, &renders);
    model.addImage(400, 300);
    model.select({0});
    second.startAutoEnhance();
    EXPECT_EQ(renders.requests.size(), 1);
    // Both managers are alive when this count arrives; the one without actions has to get through
    // it, and the registered action must still be found afterwards.
    emit model.tracker->countChanged(0, 1, 1, false);
    EXPECT_TRUE(ShortcutManager::instance()->actionForIdentifier("autoEhance"));
}

// An empty run is silent as well: inProgressChanged is not emitted for a total that stays 0.
TEST_F(AutoManagerTest, NothingSelectedRequestsNothing)
{
    model.addImage(400, 300);
    QSignalSpy progress(manager.get(), &AutoManager::inProgressChanged);
    manager->startAutoEnhance();
    EXPECT_TRUE(renders.requests.isEmpty());
    EXPECT_EQ(progress.count(), 0);
}

// For the 1000 x 600 image the short side shrinks to 200, a third, and 1000 / 3 = 333.3 is rounded
// up to 334. The 150 x 100 image is already smaller and is not enlarged.
TEST_F(AutoManagerTest, RequestAsksForASmall8BitAnalysis)
{
    model.addImage(1000, 600);
    model.addImage(150, 100);
    model.select({0, 1});
    manager->setStrength(AutoManager::Tone, 70);
    QSignalSpy progress(manager.get(), &AutoManager::inProgressChanged);
    manager->startAutoEnhance();

    ASSERT_EQ(renders.requests.size(), 2);
    // One signal for the whole run, carrying the total of 2, not one signal per request.
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 2);
    EXPECT_EQ(manager->inProgress(), 2);

    const MediaCacheRequest &large = renders.requests.at(0).request;
    EXPECT_EQ(large.kind, MediaCacheRequest::AutoAnalyze);
    EXPECT_EQ(large.targetSize, QSize(334, 200));
    EXPECT_EQ(large.targetArea.right, 334);
    EXPECT_EQ(large.targetArea.bottom, 200);
    EXPECT_EQ(large.sourceArea.Width(), 334);
    EXPECT_TRUE(large.applyCurrentEdit);
    EXPECT_TRUE(large.wholeImage);
    EXPECT_EQ(large.maxChannelValue, 255);
    EXPECT_FALSE(large.countsAsPrecache);
    // The request carries the settings along, including the strength of 70 set just before the
    // start.
    EXPECT_EQ(large.autoSettings, manager->settings());
    EXPECT_EQ(large.autoSettings.tone.strength, 70);
    EXPECT_EQ(renders.requests.at(1).request.targetSize, QSize(150, 100));
}

// Seven items are selected and each of the first six has a single defect, so a check that went
// missing would show up as an additional request.
TEST_F(AutoManagerTest, OnlyRenderableImagesAreAnalysed)
{
    // Marked as an image but not an ImageMediaItem, so it has to be left out in spite of its type.
    model.addItem(std::make_shared<MediaItem>(QUuid::createUuid(), MediaItem::ImageItem));
    // A null id disqualifies the item here, and in the next one a QSize() that holds no valid
    // size.
    model.addItem(std::make_shared<ImageMediaItem>(QUuid(), 2, 1, QSize(400, 300)));
    model.addItem(std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize()));
    auto brokenSidecar = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(400, 300));
    brokenSidecar->setSidecarValidity(4);
    model.addItem(brokenSidecar);
    auto refusedSidecar = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(400, 300));
    refusedSidecar->setSidecarValidity(2);
    model.addItem(refusedSidecar);
    auto missingFile = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(400, 300));
    missingFile->setMediaFileValidity(3);
    model.addItem(missingFile);
    auto usable = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(400, 300));
    // A file validity has been set here too, yet the item is analysed: having a value is not
    // enough to refuse it, as it is with the 3 above.
    usable->setMediaFileValidity(8191);
    model.addItem(usable);
    model.select({0, 1, 2, 3, 4, 5, 6});

    manager->startAutoEnhance();
    ASSERT_EQ(renders.requests.size(), 1);
    EXPECT_EQ(renders.requests.at(0).item->id(), usable->id());
}

TEST_F(AutoManagerTest, ItemsInFlightAreNotRequestedAgain)
{
    model.addImage(400, 300);
    model.addImage(400, 300);
    model.select({0});
    manager->startAutoEnhance();
    QSignalSpy progress(manager.get(), &AutoManager::inProgressChanged);
    // The row's render is still unanswered, so this run finds nothing new: no second request and
    // no signal, because the total stays at 1.
    manager->startAutoEnhance();
    EXPECT_EQ(renders.requests.size(), 1);
    EXPECT_EQ(progress.count(), 0);

    // Row 0 stays selected, so the next run sees both rows but requests only row 1. The announced
    // 2 is the total over both runs, not the size of the last one.
    model.select({1});
    manager->startAutoEnhanceAll();
    EXPECT_EQ(renders.requests.size(), 2);
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 2);
}

// The override touches only the checks in the settings that are sent. Strength 20 and bias 1.0 go
// out as set, and the manager's own two unchecked categories must still be unchecked afterwards.
TEST_F(AutoManagerTest, ApplyAllChecksEveryCategoryForThatRunOnly)
{
    manager->setChecked(AutoManager::WhiteBalance, false);
    manager->setChecked(AutoManager::HazeLevel, false);
    manager->setStrength(AutoManager::Tone, 20);
    manager->setBias(AutoManager::Exposure, 1.0f);
    model.addImage(400, 300);
    model.select({0});
    manager->startAutoEnhanceAll();

    ASSERT_EQ(renders.requests.size(), 1);
    const AutoSettings sent = renders.requests.at(0).request.autoSettings;
    EXPECT_TRUE(sent.whiteBalance.checked && sent.exposure.checked && sent.hazeLevel.checked
                && sent.tone.checked && sent.dynamicContrast.checked);
    EXPECT_EQ(sent.tone.strength, 20);
    EXPECT_EQ(sent.exposureBias, 1.0f);
    EXPECT_FALSE(manager->isChecked(AutoManager::WhiteBalance));
    EXPECT_FALSE(manager->isChecked(AutoManager::HazeLevel));
}

TEST_F(AutoManagerTest, DeselectionAndResetCancel)
{
    for (int i = 0; i < 3; ++i)
        model.addImage(400, 300);
    model.select({0, 1, 2});
    manager->startAutoEnhance();
    ASSERT_EQ(renders.requests.size(), 3);
    QSignalSpy progress(manager.get(), &AutoManager::inProgressChanged);

    model.deselect(1);
    // Only the render of the deselected row is cancelled; the other two go on and the total falls
    // from 3 to 2.
    EXPECT_EQ(renders.cancelled, QList<int>{renders.requests.at(1).id});
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 2);

    // A late answer for the cancelled render changes nothing.
    renders.succeed(renders.requests.at(1).id, QVariant::fromValue(proposal({{kHaze, 5.0}})));
    EXPECT_TRUE(model.writes.isEmpty());

    // Cancels the two remaining renders but announces it once: the spy's second signal goes
    // straight from 2 to 0.
    model.reset();
    EXPECT_EQ(renders.cancelled.size(), 3);
    EXPECT_EQ(manager->inProgress(), 0);
    EXPECT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.at(1).at(0).toInt(), 0);
}

// The answer is merged into the edit found when it arrives, not into the one the analysis started
// from, and its values land on the layer current at that moment.
TEST_F(AutoManagerTest, ResultIsMergedIntoTheEditOfThatTime)
{
    model.addImage(400, 300);
    model.addImage(400, 300);
    model.select({0, 1});
    manager->startAutoEnhance();
    ASSERT_EQ(renders.requests.size(), 2);

    // The user works on while the analysis runs.
    model.edit(0).setValue(0, kBlacks, -12.0);
    model.edit(0).setValue(0, kExposure, 0.3);
    // A second layer becomes current while the render is out. The proposal holds its values on
    // layer 0, yet they must arrive on layer 1.
    model.edit(0).appendLayer();
    model.edit(0).setCurrentLayer(1);

    QSignalSpy progress(manager.get(), &AutoManager::inProgressChanged);
    renders.succeed(renders.requests.at(0).id,
                    QVariant::fromValue(proposal({{kExposure, 0.8}, {kHaze, 12.0}})));

    const MediaParams &edit = model.edit(0);
    EXPECT_EQ(edit.value(kBlacks, 0).toDouble(), -12.0);
    // Exposure now differs by layer: the user's 0.3 stays on layer 0 and the analysis puts 0.8 on
    // layer 1.
    EXPECT_EQ(edit.value(kExposure, 0).toDouble(), 0.3);
    EXPECT_EQ(edit.value(kExposure, 1).toDouble(), 0.8);
    EXPECT_EQ(edit.value(kHaze, 1).toDouble(), 12.0);
    EXPECT_TRUE(edit.value(EditKey::SettingModified).toBool());
    ASSERT_EQ(model.writes.size(), 1);
    EXPECT_EQ(model.writes.at(0), qMakePair(0, int(MediaItemsModel::ReplaceParamsRole)));
    // Each finished item gets an undo step of its own with just its row; the second answer below
    // therefore brings the number of steps to 2.
    ASSERT_EQ(model.undoSteps.size(), 1);
    EXPECT_EQ(model.undoSteps.at(0).rows, QList<int>{0});
    EXPECT_EQ(model.undoSteps.at(0).description.toString(), "Auto Enhance");
    EXPECT_FALSE(model.undoSteps.at(0).all);
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 1);

    // A result without values still completes: the edit only gains "SEmo".
    renders.succeed(renders.requests.at(1).id, QVariant::fromValue(MediaParams()));
    EXPECT_TRUE(model.edit(1).value(EditKey::SettingModified).toBool());
    EXPECT_EQ(model.undoSteps.size(), 2);
    EXPECT_EQ(manager->inProgress(), 0);
}

// Both ways of failing count the item as done, so the total still runs from 2 over 1 to 0 and the
// manager does not stay busy.
TEST_F(AutoManagerTest, FailuresLeaveTheEditAlone)
{
    model.addImage(400, 300);
    model.addImage(400, 300);
    model.select({0, 1});
    manager->startAutoEnhance();
    QSignalSpy progress(manager.get(), &AutoManager::inProgressChanged);

    renders.failRender(renders.requests.at(0).id);
    // An analysis that failed in the media cache answers an invalid value.
    renders.succeed(renders.requests.at(1).id, QVariant());
    // Ids the manager never requested. Neither the failure nor the valid proposal may write
    // anything or move the total, so two signals remain two.
    renders.failRender(12345);
    renders.succeed(54321, QVariant::fromValue(proposal({{kHaze, 1.0}})));

    EXPECT_TRUE(model.writes.isEmpty());
    EXPECT_TRUE(model.undoSteps.isEmpty());
    EXPECT_FALSE(model.edit(1).value(EditKey::SettingModified).toBool());
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.at(1).at(0).toInt(), 0);
}

TEST_F(AutoManagerTest, CancelDropsEverythingInFlight)
{
    QSignalSpy progress(manager.get(), &AutoManager::inProgressChanged);
    // With nothing in flight, cancel neither emits a signal nor reaches the render manager.
    manager->cancel();
    EXPECT_EQ(progress.count(), 0);
    EXPECT_TRUE(renders.cancelled.isEmpty());

    model.addImage(400, 300);
    model.addImage(400, 300);
    model.select({0, 1});
    manager->startAutoEnhance();
    manager->cancel();
    EXPECT_EQ(renders.cancelled.size(), 2);
    // One signal from the start with 2 and one from the cancel with 0, although two renders were
    // dropped.
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.at(1).at(0).toInt(), 0);
    // A late answer to a cancelled render must be ignored, even though an empty result would
    // otherwise mark the edit as modified.
    renders.succeed(renders.requests.at(0).id, QVariant::fromValue(MediaParams()));
    EXPECT_TRUE(model.writes.isEmpty());
}

TEST_F(AutoManagerTest, DestructionLeavesRendersInFlightAndTheirResultsUnheard)
{
    model.addImage(400, 300);
    model.select({0});
    manager->startAutoEnhance();
    // Unlike cancel, destruction leaves the render running. The answer below then finds no
    // receiver, which must not lead to a write or a crash.
    manager.reset();
    EXPECT_TRUE(renders.cancelled.isEmpty());
    renders.succeed(renders.requests.at(0).id, QVariant::fromValue(MediaParams()));
    EXPECT_TRUE(model.writes.isEmpty());
}
