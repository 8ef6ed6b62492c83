// The main window over the real catalog, item model and undo: two JPEG files
// made here, each in a folder of its own, read into the catalog of a
// temporary home. A program of its own, since a process makes its pool once.
#include "PresetCategoryClicks.h"
#include "CatalogFolderFile.h"
#include "DBManager.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LiteMediaItemsModel.h"
#include "MediaItemsPool.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsSelectionModel.h"
#include "ProductFolders.h"
#include "RecordingParameterControl.h"
#include "SettingThumbnail.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "Undoable.h"
#include "Undoer.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTest>
#include <QImage>
#include <QSqlDatabase>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

constexpr int Exposure = fourCharCode("CFex");

// Whether the catalog row of the item says it has edits.
bool catalogHasEdits(const QUuid& id)
{
    bool has = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edits-reader"));
        db.setDatabaseName(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db/lumivane.db")));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT HasEdits FROM Edits WHERE Id = ?"));
            query.addBindValue(id.toString());
            if (query.exec() && query.next())
                has = query.value(0).toBool();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edits-reader"));
    return has;
}

// The edit time the catalog row of the item holds; invalid when none.
QDateTime catalogEditTime(const QUuid& id)
{
    QDateTime time;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("time-reader"));
        db.setDatabaseName(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db/lumivane.db")));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT EditTime FROM Edits WHERE Id = ?"));
            query.addBindValue(id.toString());
            if (query.exec() && query.next() && !query.value(0).isNull())
                time = QDateTime::fromString(query.value(0).toString(), Qt::ISODateWithMs);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("time-reader"));
    return time;
}

QVariant exposureOf(const MediaItemPtr& item)
{
    return std::dynamic_pointer_cast<ImageMediaItem>(item)->params().value(Exposure);
}

bool modifiedMark(const MediaItemPtr& item)
{
    return std::dynamic_pointer_cast<ImageMediaItem>(item)->params().value(EditKey::SettingModified).toBool();
}

// A library of two settings, Warm and cool, each a different exposure.
class TwoSettings : public SettingsManager
{
public:
    bool loadSetting(const QString& key, MediaParams& edit) const override
    {
        if (key != QLatin1String("warm") && key != QLatin1String("cool"))
            return false;
        edit.setValue(EditKey::SettingName, key == QLatin1String("warm") ? QStringLiteral("Warm") : QStringLiteral("cool"));
        edit.setValue(Exposure, key == QLatin1String("warm") ? 0.4 : -0.4);
        return true;
    }
};

class FilterWindowOverTheCatalog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerEditParameters();
        ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    }

    static void TearDownTestSuite() { DBManager::shutdown(); }

    void SetUp() override
    {
        pool_ = AbstractMediaItemsPoolPrivate::instance();
        auto* catalogPool = dynamic_cast<MediaItemsPoolPrivate*>(pool_.get());
        ASSERT_TRUE(catalogPool);
        catalogPool->setPendingUpdatesInterval(50);
        const QString root = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
            + QStringLiteral("/%1").arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* name : { "a", "b", "c" }) {
            const QString folder = root + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/');
            ASSERT_TRUE(QDir().mkpath(folder));
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(QColor(40 * (name[0] - 'a'), 120, 200));
            ASSERT_TRUE(picture.save(folder + QStringLiteral("shot.jpg"), "JPEG"));
            const MediaList read = addCatalogFolderFile(facade_, *pool_, folder, QStringLiteral("shot.jpg"));
            ASSERT_EQ(read.size(), 1) << folder.toStdString();
            items_ << read.first();
            if (!model_.indexOfMediaItem(read.first()).isValid())
                model_.appendMediaItem(read.first());
        }
        selection_ = qobject_cast<MediaItemsSelectionModel*>(model_.selectionModel());
        ASSERT_TRUE(selection_);
        undoer_.registerUndoable(model_.undoable());
        undoer_.registerUndoable(selection_->undoable());
        QObject::connect(&model_, &MediaItemsModel::undoableChanged, &undoer_, &Undoer::commit);
        QObject::connect(selection_, &MediaItemsSelectionModel::undoableChanged, &undoer_, &Undoer::commit);
        window_.setMediaItemsModel(&model_);
        window_.setUndoer(&undoer_);
        window_.registerParameterControl(&slider_, true);
    }

    void selectBoth(int current)
    {
        QItemSelection both;
        both.select(at(0), at(0));
        both.select(at(1), at(1));
        selection_->select(both, QItemSelectionModel::ClearAndSelect);
        selection_->setCurrentIndex(at(current), QItemSelectionModel::NoUpdate);
    }

    QModelIndex at(int i) const { return model_.indexOfMediaItem(items_.at(i)); }

    bool flushed() { return pool_->waitForFlush(5000) && !pool_->hasPendingChanges(); }

    MediaItemsPool facade_ { QStringLiteral("Default") };
    std::shared_ptr<AbstractMediaItemsPoolPrivate> pool_;
    MediaList items_;
    LiteMediaItemsModel model_;
    MediaItemsSelectionModel* selection_ = nullptr;
    Undoer undoer_;
    FilterWindow window_ { nullptr, nullptr };
    RecordingParameterControl slider_ { { Exposure } };
};

TEST_F(FilterWindowOverTheCatalog, OneControlChangeEditsEverySelectedImageWithOneUndoStep)
{
    selectBoth(0);
    const int stepsBefore = undoer_.undoCount();
    slider_.change(Exposure, 0.5, QStringLiteral("Basic;;Exposure"));
    for (const MediaItemPtr& item : items_.mid(0, 2)) {
        EXPECT_EQ(exposureOf(item), QVariant(0.5));
        EXPECT_TRUE(modifiedMark(item));
    }
    // The image left out of the selection is left alone.
    EXPECT_EQ(exposureOf(items_.at(2)).toDouble(), 0.0);
    EXPECT_EQ(undoer_.undoCount(), stepsBefore + 1);
    EXPECT_TRUE(window_.isSettingModified());
    ASSERT_TRUE(flushed());
    for (const MediaItemPtr& item : items_.mid(0, 2))
        EXPECT_TRUE(waitFor([&] { return catalogHasEdits(item->id()); }, 5000));

    window_.Undo();
    // Both back to the registered default, 0.0, and no longer marked.
    for (const MediaItemPtr& item : items_.mid(0, 2)) {
        EXPECT_EQ(exposureOf(item).toDouble(), 0.0);
        EXPECT_FALSE(modifiedMark(item));
    }
    // The slider shows the current image's value again.
    EXPECT_EQ(slider_.shown(Exposure).toDouble(), 0.0);
}

// Echoing controls under a shared key used to write the current image's
// value into every selected image as soon as the current image changed.
TEST_F(FilterWindowOverTheCatalog, ChangingTheCurrentImageChangesNobodysEdit)
{
    RecordingParameterControl first({ Exposure }, true);
    RecordingParameterControl second({ Exposure }, true);
    window_.registerParameterControl(&first, false);
    window_.registerParameterControl(&second, false);
    selection_->setCurrentIndex(at(0), QItemSelectionModel::ClearAndSelect);
    slider_.change(Exposure, 0.3);
    selection_->setCurrentIndex(at(1), QItemSelectionModel::ClearAndSelect);
    slider_.change(Exposure, -0.7);
    const int stepsBefore = undoer_.undoCount();
    ASSERT_TRUE(flushed());

    // Both selected, the current one moves back and forth.
    selectBoth(0);
    selection_->setCurrentIndex(at(1), QItemSelectionModel::NoUpdate);
    selection_->setCurrentIndex(at(0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(exposureOf(items_.at(0)), QVariant(0.3));
    EXPECT_EQ(exposureOf(items_.at(1)), QVariant(-0.7));
    EXPECT_EQ(undoer_.undoCount(), stepsBefore);
    EXPECT_FALSE(pool_->hasPendingChanges());
    // The shared controls were kept in step, and the slider shows the current image.
    EXPECT_EQ(first.pushes.last(), qMakePair(Exposure, QVariant(0.3)));
    EXPECT_EQ(second.pushes.last(), qMakePair(Exposure, QVariant(0.3)));
    EXPECT_EQ(slider_.shown(Exposure), QVariant(0.3));
}

TEST_F(FilterWindowOverTheCatalog, AHoverPreviewNeverReachesTheCatalogAndEndsAsItBegan)
{
    selectBoth(0);
    ASSERT_TRUE(flushed());
    window_.beginParameterPreview();
    ASSERT_TRUE(window_.isPreviewing());
    slider_.change(Exposure, 1.5);
    slider_.change(Exposure, 2.0);
    EXPECT_EQ(window_.currentParams().value(Exposure), QVariant(2.0));
    // One image leaves the selection while the preview runs.
    selection_->select(at(1), QItemSelectionModel::Deselect);
    EXPECT_FALSE(pool_->hasPendingChanges());
    window_.endParameterPreview();
    EXPECT_FALSE(window_.isPreviewing());
    EXPECT_EQ(slider_.shown(Exposure).toDouble(), 0.0);
    EXPECT_EQ(window_.currentParams().value(Exposure).toDouble(), 0.0);
    ASSERT_TRUE(flushed());
    for (const MediaItemPtr& item : items_) {
        EXPECT_EQ(exposureOf(item).toDouble(), 0.0);
        EXPECT_FALSE(catalogHasEdits(item->id()));
    }

    // A chosen entry is written, with its undo step.
    selectBoth(0);
    const int stepsBefore = undoer_.undoCount();
    window_.beginParameterPreview();
    slider_.change(Exposure, 1.0);
    window_.acceptParameterPreview();
    for (const MediaItemPtr& item : items_.mid(0, 2))
        EXPECT_EQ(exposureOf(item), QVariant(1.0));
    window_.AddStepToUndoStack(QStringLiteral("Presets;;Bright"));
    EXPECT_EQ(undoer_.undoCount(), stepsBefore + 1);
}

TEST_F(FilterWindowOverTheCatalog, TwoSettingsAsVirtualCopiesMakeSixCopiesEndingOnTheAlphabeticallyFirst)
{
    TwoSettings library;
    SettingsManager::setInstance(&library);
    const int rows = model_.rowCount();
    const int stepsBefore = undoer_.undoCount();
    window_.onSelectSetting({ at(0), at(1), at(2) }, { QStringLiteral("cool"), QStringLiteral("warm"), QStringLiteral("unknown") },
                            true);
    ASSERT_TRUE(waitFor([&] { return model_.rowCount() == rows + 6; }, 5000)) << model_.rowCount();
    QStringList names;
    for (int row = rows; row < model_.rowCount(); ++row)
        names << model_.data(model_.index(row, 0), MediaItemsModel::CopyNameRole).toString();
    // Warm first (Z before A, case ignored), then cool.
    EXPECT_EQ(names, QStringList({ "Warm", "Warm", "Warm", "cool", "cool", "cool" }));
    const QModelIndexList selected = selection_->selectedIndexes();
    ASSERT_EQ(selected.size(), 3);
    for (const QModelIndex& index : selected) {
        EXPECT_EQ(model_.data(index, MediaItemsModel::CopyNameRole).toString(), QStringLiteral("cool"));
        EXPECT_EQ(exposureOf(model_.mediaItem(index)), QVariant(-0.4));
    }
    EXPECT_EQ(model_.data(selection_->currentIndex(), MediaItemsModel::CopyNameRole).toString(), QStringLiteral("cool"));
    // The originals keep their edits.
    for (const MediaItemPtr& item : items_)
        EXPECT_EQ(exposureOf(item).toDouble(), 0.0);
    // One step a setting.
    EXPECT_EQ(undoer_.undoCount(), stepsBefore + 2);
    window_.Undo();
    EXPECT_EQ(undoer_.lastMessage(), QStringLiteral("cool"));
    SettingsManager::setInstance(nullptr);
}

TEST_F(FilterWindowOverTheCatalog, AHandMadeEditGetsACopyForTheSettingAndTheOthersChangeInPlace)
{
    TwoSettings library;
    SettingsManager::setInstance(&library);
    selection_->setCurrentIndex(at(0), QItemSelectionModel::ClearAndSelect);
    slider_.change(Exposure, 0.9);
    const int rows = model_.rowCount();
    window_.onSelectSetting({ at(0), at(1) }, { QStringLiteral("warm") });
    ASSERT_TRUE(waitFor([&] { return model_.rowCount() == rows + 1; }, 5000));
    EXPECT_EQ(exposureOf(items_.at(0)), QVariant(0.9));
    EXPECT_EQ(exposureOf(items_.at(1)), QVariant(0.4));
    const QModelIndex copy = model_.index(model_.rowCount() - 1, 0);
    EXPECT_EQ(model_.data(copy, MediaItemsModel::CopyNameRole).toString(), QStringLiteral("Warm"));
    EXPECT_EQ(exposureOf(model_.mediaItem(copy)), QVariant(0.4));
    // Two settings need virtual copies.
    window_.onSelectSetting({ at(1) }, { QStringLiteral("warm"), QStringLiteral("cool") });
    EXPECT_EQ(exposureOf(items_.at(1)), QVariant(0.4));
    SettingsManager::setInstance(nullptr);
}

// A user clicks a preset tile of the browser: the selected images of the
// catalog take the preset with one undo step named after it, the catalog
// records their edits, and undo takes the preset back.
TEST_F(FilterWindowOverTheCatalog, AClickedPresetTileGivesTheSelectedImagesThePresetAsOneUndoStep)
{
    QTemporaryDir folders;
    const QString factory = folders.filePath(QStringLiteral("factory/Lumivane"));
    const QString user = folders.filePath(QStringLiteral("user/Lumivane"));
    QDir().mkpath(factory);
    QDir().mkpath(user);
    MediaParams preset;
    preset.setValue(Exposure, 0.6);
    preset.setSettingInfo(QStringLiteral("Bright"), QStringLiteral("Looks"), QString());
    ASSERT_TRUE(preset.saveToFile(factory + QStringLiteral("/Looks__Bright.r1o"), QStringLiteral("Lumivane")));
    SettingsManager library(factory, user);
    ASSERT_TRUE(waitFor([&] { return !library.isVerifying(); }, 10000));
    SettingsWidget panel(&library, &window_);
    QObject::connect(&library, &SettingsManager::newParametersFromSettingsManager, &window_,
                     [this](const MediaParamsPtr& params, bool layerHandled, bool userSelected) {
                         window_.onNewParametersFromSettingsManager(*params, layerHandled, userSelected);
                     });
    QObject::connect(&panel, &SettingsWidget::AddUndoStep, &window_, &FilterWindow::AddStepToUndoStack);
    panel.resize(350, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    selectBoth(0);
    // As the window does: presets are tried on its current image, one that
    // has been read (its size is known) and so can be shown.
    std::dynamic_pointer_cast<ImageMediaItem>(items_.at(0))->setImageSize(QSize(64, 48));
    panel.setMediaItem(items_.at(0));
    QCoreApplication::processEvents();
    const int stepsBefore = undoer_.undoCount();

    SettingThumbnail* tile = panel.scene()->thumbnail(QStringLiteral(">/Looks__Bright.r1o"));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(openCategoryOf(&panel, tile->settingId()));
    QTest::mouseClick(panel.view()->viewport(), Qt::LeftButton, {},
                      panel.view()->mapFromScene(tile->sceneBoundingRect().center()));
    for (const MediaItemPtr& item : items_.mid(0, 2)) {
        EXPECT_EQ(exposureOf(item), QVariant(0.6));
        EXPECT_EQ(std::dynamic_pointer_cast<ImageMediaItem>(item)->history().entries().list.last().description,
                  QStringLiteral("Bright"));
    }
    EXPECT_EQ(exposureOf(items_.at(2)).toDouble(), 0.0);
    EXPECT_EQ(undoer_.undoCount(), stepsBefore + 1);
    ASSERT_TRUE(flushed());
    for (const MediaItemPtr& item : items_.mid(0, 2))
        EXPECT_TRUE(waitFor([&] { return catalogHasEdits(item->id()); }, 5000));

    window_.Undo();
    for (const MediaItemPtr& item : items_.mid(0, 2))
        EXPECT_EQ(exposureOf(item).toDouble(), 0.0);
}

// Paste Settings from Previous takes the previous image's edit while its
// file is there; once the file is removed from its folder and the catalog
// deletes its row (as the file reconciler does when a scan misses the file),
// there is nothing to paste from, even while the model still lists it.
TEST_F(FilterWindowOverTheCatalog, PasteFromPreviousPastesNothingOnceThePreviousFileIsRemoved)
{
    selection_->setCurrentIndex(at(0), QItemSelectionModel::ClearAndSelect);
    slider_.change(Exposure, 0.7, QStringLiteral("Basic;;Exposure"));
    selection_->setCurrentIndex(at(1), QItemSelectionModel::ClearAndSelect);
    window_.pastePreviousSetting();
    ASSERT_TRUE(waitFor([&] { return exposureOf(items_.at(1)) == QVariant(0.7); }, 5000));

    selection_->setCurrentIndex(at(2), QItemSelectionModel::ClearAndSelect);
    const MediaItemPtr previous = items_.at(1);
    ASSERT_TRUE(QFile::remove(previous->filePath().toString()));
    pool_->delMediaItem(previous->mediaFile());
    ASSERT_TRUE(waitFor([&] { return previous->isDeleted(); }, 5000));
    const int stepsBefore = undoer_.undoCount();
    window_.pastePreviousSetting();
    QCoreApplication::processEvents();
    EXPECT_EQ(exposureOf(items_.at(2)).toDouble(), 0.0);
    EXPECT_FALSE(modifiedMark(items_.at(2)));
    EXPECT_EQ(undoer_.undoCount(), stepsBefore);
    // Only a change of image replaces the kept edit.
    EXPECT_EQ(window_.previousItemParams().value(Exposure), QVariant(0.7));
}

} // namespace

// A quit right after a rating, long before the pool would write it: the
// window asks the pool for the write at once and stays, the GUI thread
// free, until the pool has handed the rating to the catalog, which then
// holds it.
TEST_F(FilterWindowOverTheCatalog, AQuitRightAfterAnEditWaitsForTheCatalogToHoldIt)
{
    dynamic_cast<MediaItemsPoolPrivate*>(pool_.get())->setPendingUpdatesInterval(600000);
    ASSERT_TRUE(flushed());
    const MediaItemPtr rated = items_.at(0);
    ASSERT_FALSE(catalogEditTime(rated->id()).isValid());
    ASSERT_TRUE(model_.setData(at(0), 4, MediaItemsModel::StarRatingRole));
    ASSERT_TRUE(model_.hasUnsavedChanges());

    // What the pool still held when the window ended.
    int closes = 0;
    bool unsavedAtTheEnd = true;
    QObject listening;
    QObject::connect(&window_, &FilterWindow::mainWindowClosed, &listening, [&] {
        ++closes;
        unsavedAtTheEnd = model_.hasUnsavedChanges();
    });
    // The pool's thread is held until the window has been seen waiting.
    QSemaphore gate;
    QMetaObject::invokeMethod(pool_.get(), [&gate] { gate.acquire(); }, Qt::QueuedConnection);
    auto open = qScopeGuard([&gate] { gate.release(); });
    window_.show();
    window_.close();
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(window_.busyWork().contains(QStringLiteral("the catalog changes")))
        << window_.busyWork().join(QStringLiteral(", ")).toStdString();
    open.dismiss();
    gate.release();
    ASSERT_TRUE(waitFor([&] { return closes > 0; }, 10000));
    EXPECT_FALSE(window_.isVisible());
    EXPECT_FALSE(unsavedAtTheEnd);
    EXPECT_TRUE(waitFor([&] { return catalogEditTime(rated->id()).isValid(); }, 5000));
}
