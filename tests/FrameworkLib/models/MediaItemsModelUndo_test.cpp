#include "BrowserTestItems.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"
#include "VirtualPath.h"
#include "MediaItemsSelectionModel.h"
#include "MediaItemsUndoable.h"
#include "SimpleMediaItemsModel.h"
#include "TemporaryHome.h"
#include "Undoable.h"
#include "Undoer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The browser as the main window wires it: three items in the model, the
// model's and the selection's undo participants registered with one undoer,
// their step signals committed.
struct WiredBrowser
{
    // Rated with their row (0, 1, 2), or all unrated.
    WiredBrowser(const QString& folder, bool rated)
    {
        // The model starts with what the process's pool holds: earlier
        // tests' items and copies.
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        for (int row = 0; row < 3; ++row) {
            items << browserItem(QStringLiteral("/%1/%2.jpg").arg(folder).arg(row), rated ? row : 0);
            model.appendMediaItem(items.last());
        }
        selection = qobject_cast<MediaItemsSelectionModel*>(model.selectionModel());
        if (!selection)
            return;
        undoer.registerUndoable(model.undoable());
        undoer.registerUndoable(selection->undoable());
        QObject::connect(&model, &MediaItemsModel::undoableChanged, &undoer, &Undoer::commit);
        QObject::connect(selection, &MediaItemsSelectionModel::undoableChanged, &undoer, &Undoer::commit);
        deliverQueuedEvents(); // the first item becomes current, without a step
    }

    TemporaryHome home;
    SimpleMediaItemsModel model;
    MediaList items;
    MediaItemsSelectionModel* selection = nullptr;
    Undoer undoer;
};

TEST(MediaItemsModelUndo, TaggingAndSelectingAreUndoneStepByStep)
{
    WiredBrowser browser(QStringLiteral("undo"), true);
    SimpleMediaItemsModel& model = browser.model;
    const MediaList& items = browser.items;
    MediaItemsSelectionModel* selection = browser.selection;
    Undoer& undoer = browser.undoer;
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(model.undoable(), nullptr);
    EXPECT_EQ(model.undoable()->id(), model.undoableId());

    selection->userSelect(model.index(1, 0), QItemSelectionModel::Select, true);
    ASSERT_TRUE(selection->setStarRating(5, true));
    const auto ratings = [&] {
        QList<int> out;
        for (const MediaItemPtr& item : items)
            out << item->starRating();
        return out;
    };
    EXPECT_EQ(ratings(), QList<int>({ 5, 5, 2 }));
    selection->userSelect(model.index(2, 0), QItemSelectionModel::ClearAndSelect, true);

    ASSERT_TRUE(undoer.undo()); // the last selection step
    EXPECT_EQ(selection->selectedIndexes().size(), 2);
    EXPECT_EQ(ratings(), QList<int>({ 5, 5, 2 }));
    ASSERT_TRUE(undoer.undo()); // the rating
    EXPECT_EQ(ratings(), QList<int>({ 0, 1, 2 }));
    ASSERT_TRUE(undoer.redo());
    EXPECT_EQ(ratings(), QList<int>({ 5, 5, 2 }));
}

// A photograph selected by the program (the first of those handed over,
// say), not by a user step, then rated: undo takes the rating back and
// leaves the selection where it is, and so does redo.
TEST(MediaItemsModelUndo, ARatingStepKeepsASelectionThatNoStepMade)
{
    WiredBrowser browser(QStringLiteral("kept"), false);
    SimpleMediaItemsModel& model = browser.model;
    const MediaList& items = browser.items;
    MediaItemsSelectionModel* selection = browser.selection;
    Undoer& undoer = browser.undoer;
    ASSERT_NE(selection, nullptr);

    selection->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(selection->setStarRating(4, true));
    EXPECT_EQ(items.at(2)->starRating(), 4);
    const auto selected = [&] {
        QList<int> rows;
        for (const QModelIndex& index : selection->selectedIndexes())
            rows << index.row();
        return rows;
    };
    for (const bool undoing : { true, false }) {
        ASSERT_TRUE(undoing ? undoer.undo() : undoer.redo());
        EXPECT_EQ(undoer.lastMessage(), QStringLiteral("rating change"));
        EXPECT_EQ(items.at(2)->starRating(), undoing ? 0 : 4);
        EXPECT_EQ(selected(), QList<int>({ 2 })) << (undoing ? "undo" : "redo");
        EXPECT_EQ(selection->currentIndex(), model.index(2, 0)) << (undoing ? "undo" : "redo");
    }
}

} // namespace

namespace {

QSet<VirtualPath> keywordSet(const char* word)
{
    return { VirtualPath(VirtualPath::KeywordScheme, QString::fromLatin1(word)) };
}

} // namespace

// Keywords given to three items at once are one step: undo takes them off
// the three, redo puts them back.
TEST(MediaItemsModelUndo, KeywordsOfThreeItemsAreOneStep)
{
    WiredBrowser browser(QStringLiteral("keyworded"), false);
    MediaItemsModel& model = browser.model;
    const QModelIndexList rows { model.index(0, 0), model.index(1, 0), model.index(2, 0) };
    QList<QVariant> values;
    for (const char* word : { "Sea", "Sand", "Sun" })
        values << QVariant::fromValue(keywordSet(word));
    ASSERT_TRUE(model.setItemsProperty(rows, values, MediaItemsModel::KeywordsRole));
    const auto keywords = [&] {
        QList<QVariant> now;
        for (const QModelIndex& row : rows)
            now << QVariant::fromValue(model.data(row, MediaItemsModel::KeywordsRole).value<QSet<VirtualPath>>());
        return now;
    };
    ASSERT_EQ(keywords(), values);
    const QVariant empty = QVariant::fromValue(QSet<VirtualPath>());
    const QList<QVariant> none { empty, empty, empty };
    ASSERT_TRUE(browser.undoer.undo());
    EXPECT_EQ(browser.undoer.lastMessage(), QStringLiteral("image keywords change"));
    EXPECT_EQ(keywords(), none);
    ASSERT_TRUE(browser.undoer.redo());
    EXPECT_EQ(keywords(), values);
}

// A new edit written into several items at once, then recorded as their
// history step, is undone on every item and redone.
TEST(MediaItemsModelUndo, AnEditOfSeveralItemsIsUndoneOnEachOfThem)
{
    WiredBrowser browser(QStringLiteral("edited"), false);
    MediaItemsModel& model = browser.model;
    const QModelIndexList rows { model.index(0, 0), model.index(1, 0) };
    MediaParams exposed;
    exposed.setValue(int(fourCharCode("EXva")), 0.5);
    ASSERT_TRUE(model.setIndexesData(rows, QVariant::fromValue(exposed), MediaItemsModel::RenderParamsMode1Role));
    model.setRenderParamsAt(rows, QStringLiteral("Basic;;Exposure"), false);
    const auto exposures = [&] {
        QList<double> now;
        for (const QModelIndex& row : rows)
            now << model.data(row, MediaItemsModel::RenderParamsRole).value<MediaParams>()
                       .value(int(fourCharCode("EXva")))
                       .toDouble();
        return now;
    };
    ASSERT_EQ(exposures(), QList<double>({ 0.5, 0.5 }));
    ASSERT_TRUE(browser.undoer.undo());
    EXPECT_EQ(exposures(), QList<double>({ 0.0, 0.0 }));
    ASSERT_TRUE(browser.undoer.redo());
    EXPECT_EQ(exposures(), QList<double>({ 0.5, 0.5 }));
}

// A step remembers the layer the preview showed when it was made. Undoing
// it while another layer is shown announces the layer to show with the row's
// change and keeps the preview on the layer it shows; undoing it on the same
// layer leaves the layer out of the announcement.
TEST(MediaItemsModelUndo, AnUndoOfTheCurrentItemAnnouncesTheLayerShownWithItsChange)
{
    struct Case {
        const char* name;
        int shownAtChange;
        int shownAtUndo;
        bool layerAnnounced;
    };
    for (const Case& row : { Case { "another layer shown", 2, 0, true }, Case { "same layer shown", 2, 2, false },
                             Case { "first layer recorded", 0, 1, true } }) {
        SCOPED_TRACE(row.name);
        WiredBrowser browser(QStringLiteral("layered"), false);
        MediaItemsModel& model = browser.model;
        MediaParams layers;
        layers.appendLayer();
        layers.appendLayer();
        const auto image = std::static_pointer_cast<ImageMediaItem>(browser.items.at(0));
        image->setHistory(MediaParamsHistory(layers, QString()));
        image->setParams(layers);
        const QModelIndex index = model.index(0, 0);
        browser.selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        model.setDisplayParam(index, row.shownAtChange, MediaItemsModel::LayerToShowRole);
        ASSERT_TRUE(model.setData(index, 3, MediaItemsModel::StarRatingRole));
        model.setDisplayParam(index, row.shownAtUndo, MediaItemsModel::LayerToShowRole);

        QSignalSpy aboutToChange(model.mediaItemsUndoable(), &MediaItemsUndoable::undoableStateAboutToChange);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        ASSERT_TRUE(browser.undoer.undo());
        EXPECT_EQ(browser.items.at(0)->starRating(), 0);
        ASSERT_EQ(aboutToChange.count(), 1);
        EXPECT_EQ(aboutToChange.first().at(0).toInt(), row.shownAtChange);
        bool together = false;
        for (const QList<QVariant>& signal : changed) {
            const QVector<int> roles = signal.at(2).value<QVector<int>>();
            if (signal.at(0).toModelIndex() == index && roles.contains(MediaItemsModel::StarRatingRole))
                together = roles.contains(MediaItemsModel::LayerToShowRole);
        }
        EXPECT_EQ(together, row.layerAnnounced);
        EXPECT_EQ(MediaItemsModel::displayParamValue(model.displayParamsAt(index), MediaItemsModel::LayerToShowRole)
                      .toInt(),
                  row.shownAtUndo);
    }
}
