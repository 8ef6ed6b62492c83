// The window's background services over a real JPEG in a temporary folder:
// a DNG conversion greys the file commands while it runs; a changed file is
// rendered again as it is now; a brush stroke holds the renders and the
// navigator until it ends; a smart collection follows its keyword's move; an
// ended import takes the precopier's leftover copies away; Tab folds the
// latched docks; a slow render shows its notice; a transform slide holds the
// navigator.
#include "AbstractMediaItemHandler.h"
#include "ActionCatalogue.h"
#include "BFImageBuffer.h"
#include "BusyNotification.h"
#include "CollectionManager.h"
#include "CopyPaster.h"
#include "DNGConversionManager.h"
#include "DNGConverter.h"
#include "DockMaster.h"
#include "FileBatchController.h"
#include "FileManager.h"
#include "FileOperationMinder.h"
#include "FilePrecopier.h"
#include "InPreviewBrushControl.h"
#include "KeywordManager.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "MediaItemsSelectionModel.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "ControlPanel.h"
#include "OneImageWindow.h"
#include "PreviewItem.h"
#include "RawTestFiles.h"
#include "RenderManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "SVDVirtualPaths.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsQuery.h"
#include "ShortcutManager.h"
#include "CustomSlider.h"
#include "SliderControl.h"
#include "TransformParameterControl.h"
#include "TransformPreviewControl.h"
#include "ThumbnailWidget.h"
#include "VirtualPath.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class LumivaneWindowServices : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        QSettings().remove(QStringLiteral("DNGConverter"));
        ASSERT_TRUE(w_.openMade(QStringLiteral("IMG_0001.jpg"), { "-size", "300x200", "xc:#404040" }));
    }
    void TearDown() override
    {
        QSettings().remove(QStringLiteral("DNGConverter"));
        QTest::qWait(50);
    }

    LumivaneWindow& window() { return w_.window; }
    FileOperationMinder* minder() { return window().fileManager()->minder(); }

    // The item's own edit rendered small, as an 8-bit picture.
    static MediaCacheRequest smallRender()
    {
        MediaCacheRequest request;
        request.kind = MediaCacheRequest::FullResPreview;
        request.targetSize = QSize(30, 20);
        request.targetArea = IntRect(0, 0, 30, 20);
        request.sourceArea = request.targetArea;
        request.applyCurrentEdit = true;
        request.toImage = true;
        request.maxChannelValue = 255;
        return request;
    }

    // The grey in the middle of the render delivered for the id; -1 when
    // none came within the time.
    static int greyOf(QSignalSpy& delivered, int id, int milliseconds = 15000)
    {
        for (int waited = 0; waited <= milliseconds; waited += 50) {
            for (const QList<QVariant>& arguments : qAsConst(delivered))
                if (arguments.at(0).toInt() == id) {
                    const QImage image = arguments.at(1).value<QImage>();
                    return image.isNull() ? -1 : qGray(image.pixel(image.width() / 2, image.height() / 2));
                }
            QTest::qWait(50);
        }
        return -1;
    }

    // A converter of our own: it runs the wait, then writes the -o name
    // beside the source.
    bool useConverter(DNGConversionManager* conversion, const char* wait)
    {
        const QString script = w_.folder.filePath(QStringLiteral("converter.sh"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("#!/bin/sh\n"
                   "out=''; prev=''; for a in \"$@\"; do [ \"$prev\" = -o ] && out=\"$a\"; prev=\"$a\"; src=\"$a\"; done\n");
        file.write(wait);
        file.write(": > \"$(dirname \"$src\")/$out\"\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        conversion->converter()->setPath(script);
        return conversion->converter()->installationFound();
    }

    QGraphicsView* preview() { return window().previewArea()->mainView()->graphicsView(); }
    QPoint previewMiddle()
    {
        PreviewItem* image = window().previewArea()->mainView()->scene()->previewItem();
        return preview()->mapFromScene(image->sceneBoundingRect().center());
    }

    OneImageWindow w_;
};

} // namespace

// The conversion runs as a file operation: renaming and converting the
// selection and exporting wait until it has ended, then come back.
TEST_F(LumivaneWindowServices, ADngConversionGreysTheFileCommandsWhileItRuns)
{
    DNGConversionManager* conversion = window().dngConversionManager();
    ASSERT_NE(conversion, nullptr);
    // After a second it writes the -o name beside the source.
    ASSERT_TRUE(useConverter(conversion, "sleep 1\n"));

    // A raw file beside the JPEG, selected alone.
    const QString raw = w_.folder.filePath(QStringLiteral("DSC_0002.NEF"));
    ASSERT_TRUE(RawTestFiles::writeRawFile(raw, RawTestFiles::RawFileSpec()));
    auto rawItem = scannedJpegItem(w_.folder.path(), QStringLiteral("DSC_0002.NEF"), QSize(64, 48));
    rawItem->mediaFile().setFileType(1);
    rawItem->setFilePath(FilePathString(raw));
    w_.model.appendMediaItem(rawItem);
    auto* selection = qobject_cast<MediaItemsSelectionModel*>(w_.model.selectionModel());
    const QModelIndex rawIndex = w_.model.index(1, 0);
    ASSERT_EQ(rawIndex.data(MediaItemsModel::FilePathRole).value<FilePathString>().toString(), raw);
    selection->setCurrentIndex(rawIndex, QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(selection->selectedIndexes().size(), 1);
    // The first selection model of a process holds the command; this
    // window's may not, so its slot stands in where it does not.
    QAction* convert = selection->convertToDNGAction();
    QAction* exportAction = window().actions()->action(QStringLiteral("export"));
    QAction* copyFiles = window().copyPaster()->copyAction();
    ASSERT_NE(exportAction, nullptr);
    ASSERT_TRUE(waitForCondition([&] { return copyFiles->isEnabled(); }, 2000));
    ASSERT_TRUE(exportAction->isEnabled());

    if (convert)
        convert->trigger();
    else
        selection->convertToDNGSelected();
    ASSERT_TRUE(minder()->inProgress());
    EXPECT_FALSE(exportAction->isEnabled());
    EXPECT_TRUE(waitForCondition([&] { return !copyFiles->isEnabled(); }, 2000));
    if (convert) {
        EXPECT_FALSE(convert->isEnabled());
    }
    ASSERT_TRUE(waitForCondition([&] { return !minder()->inProgress(); }));
    EXPECT_TRUE(QFileInfo::exists(w_.folder.filePath(QStringLiteral("DSC_0002.DNG"))))
        << QDir(w_.folder.path()).entryList().join(' ').toStdString();
    EXPECT_TRUE(exportAction->isEnabled());
    EXPECT_TRUE(waitForCondition([&] { return copyFiles->isEnabled(); }, 2000));
    if (convert) {
        EXPECT_TRUE(convert->isEnabled());
    }
}

// A folder rename starts and ends while a conversion runs: the file
// commands stay greyed until the conversion, the last of the two, ends.
TEST_F(LumivaneWindowServices, OverlappingFileOperationsGreyTheCommandsUntilTheLastEnds)
{
    DNGConversionManager* conversion = window().dngConversionManager();
    ASSERT_NE(conversion, nullptr);
    // The conversion waits for the test's word, given however the test ends;
    // a minute at most, should the word's folder go first.
    struct Word
    {
        QString path;
        void give() const { QFile(path).open(QIODevice::WriteOnly); }
        ~Word() { give(); }
    };
    const Word go{ w_.folder.filePath(QStringLiteral("go")) };
    const QByteArray wait = "n=0; while [ ! -e '" + go.path.toUtf8()
                            + "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n";
    ASSERT_TRUE(useConverter(conversion, wait.constData()));
    const QString raw = w_.folder.filePath(QStringLiteral("DSC_0003.NEF"));
    ASSERT_TRUE(RawTestFiles::writeRawFile(raw, RawTestFiles::RawFileSpec()));
    QAction* exportAction = window().actions()->action(QStringLiteral("export"));
    ASSERT_NE(exportAction, nullptr);
    ASSERT_TRUE(exportAction->isEnabled());
    QSignalSpy minded(minder(), &FileOperationMinder::inProgressChanged);

    conversion->convert({ raw });
    ASSERT_TRUE(conversion->isConverting());
    const QString trip = w_.folder.filePath(QStringLiteral("Trip"));
    ASSERT_TRUE(QDir().mkpath(trip));
    FileBatchController::renameFolder(trip, QStringLiteral("Renamed"));
    ASSERT_TRUE(waitForCondition([] { return !FileManager::hasActiveOperations(); }));
    EXPECT_TRUE(QFileInfo(w_.folder.filePath(QStringLiteral("Renamed"))).isDir());
    EXPECT_TRUE(minder()->inProgress());
    EXPECT_FALSE(exportAction->isEnabled());

    go.give();
    ASSERT_TRUE(waitForCondition([&] { return !conversion->isConverting(); }));
    EXPECT_FALSE(minder()->inProgress());
    EXPECT_TRUE(exportAction->isEnabled());
    ASSERT_EQ(minded.count(), 2);
    EXPECT_EQ(minded[0], (QVariantList { true, QStringLiteral("DNGConversion") }));
    EXPECT_EQ(minded[1], (QVariantList { false, QStringLiteral("DNGConversion") }));
}

// The file is rewritten while its render is under way: the render that
// arrives is of the new file, not the grey read before.
TEST_F(LumivaneWindowServices, AFileChangedWhileItRendersIsRenderedAgainAsItIsNow)
{
    RenderManager* renders = window().renderManager();
    ASSERT_NE(renders, nullptr);
    QSignalSpy delivered(renders, &RenderManager::renderSucceeded);
    const int id = renders->requestRender(w_.item, smallRender(), renders->displayParams(w_.item));
    ASSERT_EQ(QProcess::execute("convert", { "-size", "300x200", "xc:#e0e0e0", w_.path }), 0);
    window().invalidateThisItem(w_.item->id());
    const int grey = greyOf(delivered, id);
    EXPECT_GT(grey, 0xc0);
}

// Dropping what was rendered of the current image draws the navigator's
// thumbnail of it again; another image's leaves it alone.
TEST_F(LumivaneWindowServices, DroppingTheCurrentImagesRendersRedrawsTheNavigator)
{
    ThumbnailWidget* navigator = window().navigator();
    ASSERT_NE(navigator, nullptr);
    ASSERT_NE(window().navigatorPanel(), nullptr);
    window().navigatorPanel()->setExpanded(true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->isExpanded() && !navigator->isPending(); }, 10000));
    QTest::qWait(300);
    const struct
    {
        QUuid id;
        bool redrawn;
    } cases[] = { { QUuid::createUuid(), false }, { w_.item->id(), true } };
    for (const auto& c : cases) {
        bool pending = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] { pending = pending || navigator->isPending(); });
        poll.start(1);
        window().invalidateThisItem(c.id);
        QTest::qWait(300);
        EXPECT_EQ(pending, c.redrawn) << c.id.toString().toStdString();
    }
}

// An item the model does not hold (gone from the folder shown, or never in
// it) still loses its renders, and the window still says so.
TEST_F(LumivaneWindowServices, AnItemTheModelDoesNotHoldStillLosesItsRenders)
{
    const QUuid stranger = QUuid::createUuid();
    const IntRect area(0, 0, 60, 40);
    MediaCache::instance()->storeRendered(stranger, 7, area, std::make_shared<BFImageBuffer>(PixelOrganization(), area, 1),
                                          MediaCacheRequest::BatchThumbnail, nullptr);
    IntRect found;
    ASSERT_TRUE(MediaCache::instance()->findRendered(stranger, 7, area, area, false, found));
    QSignalSpy invalidated(&window(), &FilterWindow::itemInvalidated);
    window().invalidateThisItem(stranger);
    EXPECT_FALSE(MediaCache::instance()->findRendered(stranger, 7, area, area, false, found));
    ASSERT_EQ(invalidated.count(), 1);
    EXPECT_EQ(invalidated.first().first().toUuid(), stranger);
}

// The preset tiles follow the current image while renders are on; switched
// off (the Debug menu's switch) they keep the image they show.
TEST_F(LumivaneWindowServices, ThePresetTilesFollowTheCurrentImageOnlyWhileRendersAreOn)
{
    SettingsWidget* presets = window().presetBrowser();
    RenderManager* renders = window().renderManager();
    ASSERT_TRUE(presets && renders);
    QItemSelectionModel* selection = window().mediaItemsModel()->selectionModel();
    const QModelIndex image = selection->currentIndex();
    ASSERT_TRUE(image.isValid());
    ASSERT_EQ(presets->scene()->currentItem(), w_.item);
    const auto on = qScopeGuard([&] { renders->setEnabled(true); });
    for (const bool enabled : { false, true }) {
        SCOPED_TRACE(enabled);
        renders->setEnabled(enabled);
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        EXPECT_EQ(presets->scene()->currentItem() == w_.item, !enabled);
        selection->setCurrentIndex(image, QItemSelectionModel::ClearAndSelect);
        EXPECT_EQ(presets->scene()->currentItem(), w_.item);
    }
}

// A change that renders the item differently, made elsewhere and told to the
// item handlers, reaches the window once the change is announced as done;
// one that renders the same does not.
TEST_F(LumivaneWindowServices, AnItemChangeThatAltersItsRenderReachesTheWindow)
{
    const struct
    {
        int property;
        QVariant value;
        bool invalidated;
    } cases[] = { { MPR_StarRating, 4u, false }, { MPR_OriginalOrientation, 6, true } };
    for (const auto& c : cases) {
        QSignalSpy invalidated(&window(), &FilterWindow::itemInvalidated);
        AbstractMediaItemHandler::notifyPropertyChanged(9, w_.item, c.property, c.value);
        AbstractMediaItemHandler::notifyItemsUpdated(9, { w_.item });
        if (c.invalidated) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !invalidated.isEmpty(); }, 20000)) << c.property;
            EXPECT_EQ(invalidated.first().first().toUuid(), w_.item->id());
        } else {
            QTest::qWait(200);
            EXPECT_TRUE(invalidated.isEmpty()) << c.property;
        }
    }
}

// A stroke painted on the preview holds the renders and the navigator
// while the button is down; the render asked for meanwhile arrives after.
TEST_F(LumivaneWindowServices, AStrokeHoldsTheRendersAndTheNavigatorUntilItEnds)
{
    RenderManager* renders = window().renderManager();
    ThumbnailWidget* navigator = window().navigator();
    ASSERT_NE(renders, nullptr);
    ASSERT_NE(navigator, nullptr);
    ASSERT_NE(window().brushControl(), nullptr);
    QSignalSpy delivered(renders, &RenderManager::renderSucceeded);
    const int unheld = renders->requestRender(w_.item, smallRender(), renders->displayParams(w_.item));
    const int expected = greyOf(delivered, unheld);
    ASSERT_GE(expected, 0);
    window().brushPanelAction()->trigger();
    ASSERT_TRUE(InPreviewBrushControl::isBrushPanelActive());

    QTest::mousePress(preview()->viewport(), Qt::LeftButton, Qt::NoModifier, previewMiddle());
    ASSERT_TRUE(window().brushControl()->isStrokeInProgress());
    EXPECT_TRUE(renders->isPaused());
    EXPECT_TRUE(navigator->isPaused());
    const int id = renders->requestRender(w_.item, smallRender(), renders->displayParams(w_.item));
    QTest::qWait(600);
    for (const QList<QVariant>& arguments : qAsConst(delivered))
        EXPECT_NE(arguments.at(0).toInt(), id);

    QTest::mouseRelease(preview()->viewport(), Qt::LeftButton, Qt::NoModifier, previewMiddle() + QPoint(20, 0));
    EXPECT_FALSE(renders->isPaused());
    EXPECT_FALSE(navigator->isPaused());
    EXPECT_EQ(greyOf(delivered, id), expected);
    window().brushPanelAction()->trigger();
}

// Renaming a keyword reaches the smart collection that searches for it.
TEST_F(LumivaneWindowServices, ASmartCollectionFollowsItsKeywordsMove)
{
    KeywordManager* keywords = window().keywordManager();
    CollectionManager* collections = window().collectionManager();
    ASSERT_NE(keywords, nullptr);
    ASSERT_NE(collections, nullptr);
    const VirtualPath dogs(VirtualPath::KeywordScheme, QStringList { "Animals", "Dogs" });
    VirtualPath collection;
    collections->createKeywordCollection(dogs, collection);
    ASSERT_TRUE(CollectionManager::isSmart(collection));

    // The catalog answers a rename of "Animals" with the manager's move
    // notice; without a catalog here, the notice is given as it would be.
    QSignalSpy moved(collections, &CollectionManager::collectionMoved);
    emit keywords->keywordMoved(VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Animals")),
                                VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Pets")));
    ASSERT_EQ(moved.size(), 1);
    const VirtualPath rewritten = moved.at(0).at(1).value<VirtualPath>();
    EXPECT_EQ(rewritten.fragments(), collection.fragments());
    VirtualPathSet searched;
    const MediaItemsQuery query = MediaItemsQuery::fromVirtualPath(rewritten);
    for (const MediaItemsQuery::Term& term : query.query()->terms())
        if (const auto* value = dynamic_cast<const SVDVirtualPaths*>(term.value.data()))
            searched += VirtualPathSet(value->paths.begin(), value->paths.end());
    EXPECT_EQ(searched, VirtualPathSet { VirtualPath(VirtualPath::KeywordScheme, QStringList { "Pets", "Dogs" }) });
    EXPECT_TRUE(collections->smartCollections().contains(rewritten));
}

// Copies made ahead for a closed copy dialog stay through other file
// operations and go when an import ends.
TEST_F(LumivaneWindowServices, ThePrecopiersLeftoverCopiesGoWhenAnImportEnds)
{
    FilePrecopier* precopier = window().precopier();
    ASSERT_NE(precopier, nullptr);
    QTemporaryDir card;
    QTemporaryDir destination;
    ASSERT_TRUE(card.isValid() && destination.isValid());
    QStringList sources;
    for (int i = 0; i < 2; ++i) {
        const QString source = card.filePath(QStringLiteral("DSC_%1.jpg").arg(i));
        ASSERT_EQ(QProcess::execute("convert", { "-size", "64x64", "xc:#808080", source }), 0);
        sources << source;
    }
    // Different volumes as far as the precopier can tell: it copies.
    precopier->setSameVolumeTest([](const QString&, const QString&) { return false; });
    precopier->setSpaceProbe([](const QString&) { return FilePrecopier::Space { 100LL << 30, 200LL << 30 }; });
    precopier->setPauseInterval(0);
    precopier->setActive(true);
    precopier->setDestination(destination.path());
    precopier->setFiles(sources);
    ASSERT_TRUE(waitForCondition([&] { return precopier->isCopied(sources[0]) && precopier->isCopied(sources[1]) && !precopier->isCopying(); }));
    precopier->setActive(false);
    const QString copy = precopier->tempPathOf(sources[0]);
    ASSERT_TRUE(QFileInfo::exists(copy));

    minder()->operationBegan(QStringLiteral("FOCopy"));
    minder()->operationEnded(QStringLiteral("FOCopy"));
    EXPECT_TRUE(QFileInfo::exists(copy));
    minder()->operationBegan(QStringLiteral("FOIngest"));
    EXPECT_TRUE(QFileInfo::exists(copy));
    minder()->operationEnded(QStringLiteral("FOIngest"));
    EXPECT_TRUE(waitForCondition([&] { return !QFileInfo::exists(copy); }));
    EXPECT_FALSE(QFileInfo::exists(precopier->tempPathOf(sources[1])));
    EXPECT_TRUE(precopier->precopiedSources().isEmpty());
    EXPECT_EQ(FilePrecopier::removeLeftovers(destination.path()), 0);
}

// Tab over the preview folds the window's latched docks away and brings
// the same ones back.
TEST_F(LumivaneWindowServices, TabReleasesTheLatchedDocksAndLatchesThemAgain)
{
    DockMaster* docks = window().dockMaster();
    ASSERT_NE(docks, nullptr);
    const QList<DockSide> sides { DockSide::DockLeft, DockSide::DockRight, DockSide::DockTop, DockSide::DockBottom };
    const auto latched = [&] {
        QList<DockSide> open;
        for (DockSide side : sides)
            if (docks->isDockVisible(side) && docks->isLatched(side))
                open << side;
        return open;
    };
    const QList<DockSide> before = latched();
    ASSERT_FALSE(before.isEmpty());
    preview()->viewport()->setFocus();
    QTest::keyClick(preview()->viewport(), Qt::Key_Tab);
    EXPECT_TRUE(latched().isEmpty());
    QTest::keyClick(preview()->viewport(), Qt::Key_Tab);
    EXPECT_EQ(latched(), before);
}

// A slow preview render puts up the "Rendering" notice and takes it down
// when it ends; over a modal dialog none shows.
TEST_F(LumivaneWindowServices, ASlowPreviewRenderShowsRenderingUntilItEnds)
{
    NotificationManager* notices = window().notificationManager();
    MainWidget* area = window().previewArea();
    ASSERT_NE(notices, nullptr);
    notices->closeAll();
    QTest::qWait(50);
    const auto renderingShown = [&] {
        for (Notification* notice : notices->shownNotifications())
            if (auto* busy = notice->findChild<BusyNotification*>())
                if (busy->message() == QStringLiteral("Rendering"))
                    return true;
        return false;
    };
    // The preview's render timer gives the notice; its end closes it.
    emit area->presentRenderingNotification();
    EXPECT_TRUE(renderingShown());
    emit area->closeRenderingNotification();
    QTest::qWait(50);
    EXPECT_FALSE(renderingShown());

    QDialog dialog(&window());
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    emit area->presentRenderingNotification();
    EXPECT_FALSE(renderingShown());
    dialog.close();
    emit area->closeRenderingNotification();
}

// Dragging a slider of Crop and Transform holds the navigator until the
// slider is let go.
TEST_F(LumivaneWindowServices, ATransformSlideHoldsTheNavigatorUntilTheSliderIsLetGo)
{
    ThumbnailWidget* navigator = window().navigator();
    ASSERT_NE(navigator, nullptr);
    ASSERT_NE(window().cropAndTransformAction(), nullptr);
    window().cropAndTransformAction()->trigger();
    auto* rotation = window().transformControl()->findChild<SliderControl*>(QStringLiteral("rotationSlider"));
    ASSERT_NE(rotation, nullptr);
    QSlider* slider = rotation->slider();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->isVisible(); }, 5000));
    // Rotation starts at 0, the middle of its range: the handle sits in the
    // slider's middle.
    ASSERT_EQ(slider->value(), (slider->minimum() + slider->maximum()) / 2);
    const QPoint handle = slider->rect().center();

    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle);
    for (int step = 1; step <= 5; ++step) {
        QMouseEvent move(QEvent::MouseMove, handle + QPoint(4 * step, 0), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
    }
    EXPECT_TRUE(navigator->isPaused());
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, handle + QPoint(20, 0));
    EXPECT_FALSE(navigator->isPaused());
    window().cropAndTransformAction()->trigger();
}
