// A photographer's day in the real window, step by step on one home folder:
// the catalog program's session with its catalog and folder scanner, real
// files made by ImageMagick, exiftool and our DNG writer, and real input
// events. Each step is a test of its own process: it walks the day's
// earlier steps first, so a failed step fails the ones after it.
#include "PresetCategoryClicks.h"
#include "TestGraphicsApplication.h"

#include "BaseGraphicsApplication.h"
#include "BasicPanel.h"
#include "BrushManager.h"
#include "CatalogWindowSession.h"
#include "DialogExport.h"
#include "ControlPanel.h"
#include "CustomSlider.h"
#include "DestinationSettings.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "Exporter.h"
#include "FilterSortBar.h"
#include "FilterSortDock.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "InPreviewBrushControl.h"
#include "LayersPanel.h"
#include "LumivaneWindow.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "MetadataPanel.h"
#include "PicklistWidget.h"
#include "PreviewItem.h"
#include "RawTestFiles.h"
#include "SaveDialog.h"
#include "Scanner.h"
#include "SearchLineEdit.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "SettingThumbnail.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "SliderControl.h"
#include "SliderGeometry.h"
#include "StrokeList.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "TransformParameterControl.h"
#include "TransformParameters.h"
#include "TransformPreviewControl.h"
#include "UiInput.h"
#include "Undoer.h"
#include "WaitFor.h"
#include "WhenModal.h"
#include "WindowPresets.h"
#include "XMPLibInitContainer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QImage>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int Exposure = fourCharCode("CFex");
// The brush strokes of a layer's mask.
constexpr int kStrokes = fourCharCode("BRst");
constexpr int kVignette = fourCharCode("EXva");
// The user preset the day applies from the browser.
constexpr const char* kPresetName = "Dark Corners";

bool run(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// One tag of a file as exiftool reads it; empty when it has none.
QString exiftoolTag(const QString& tag, const QString& file)
{
    QProcess exiftool;
    exiftool.start("exiftool", {"-s3", "-" + tag, file});
    exiftool.waitForFinished(30000);
    return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
}

double meanGrey(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            sum += line[x];
    }
    return grey.isNull() ? 0.0 : sum / (double(grey.width()) * grey.height());
}

// A DNG whose mosaic samples a photograph-like picture: each cell takes
// its colour's channel of the picture's pixel.
bool writeMosaicedDng(const QString& path, const QImage& picture)
{
    RawTestFiles::RawFileSpec spec;
    spec.width = picture.width();
    spec.height = picture.height();
    spec.make = "Daycam";
    spec.model = "D-1";
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    spec.sample = [rgb](int x, int y, int) -> uint16_t {
        const QRgb pixel = rgb.pixel(x, y);
        const int colour = (y % 2) * 2 + (x % 2); // red, green / green, blue
        const int value = colour == 0 ? qRed(pixel) : colour == 3 ? qBlue(pixel) : qGreen(pixel);
        return uint16_t(value * 4095 / 255);
    };
    return RawTestFiles::writeRawFile(path, spec);
}

// The centre of a horizontal slider's handle, in its own coordinates.
QPoint handleCentre(QSlider* slider)
{
    return SliderGeometry::handle(slider).center();
}

class WorkingDay : public ::testing::Test
{
protected:
    static constexpr int kPhotographs = 60;

    // The home folder's photographs: JPEGs of each Exif orientation, 16-bit
    // TIFFs, PNGs, HEICs and DNGs mosaiced from a picture.
    void makePhotographs()
    {
        registerEditParameters();
        folder_ = TestGraphicsApplication::testHome() + QStringLiteral("/Pictures/Day");
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
        // The JPEGs are large enough to pan at 1:1; the rest stay small to
        // keep the day short.
        const QString large = folder_ + QStringLiteral("/../large.png");
        const QString sample = folder_ + QStringLiteral("/../sample.png");
        madeAll_ = run("convert", {"-seed", "7", "-size", "2400x1600", "plasma:#405a80-#c8a060", large})
                   && run("convert", {large, "-resize", "640x480", sample});
        const QImage picture(sample);
        const int orientations[] = {1, 3, 6, 8};
        for (int n = 0; n < kPhotographs && madeAll_; ++n) {
            const QString stem = folder_ + QStringLiteral("/day-%1").arg(n, 2, 10, QLatin1Char('0'));
            switch (n % 5) {
            case 0:
            case 1: {
                const QString path = stem + ".jpg";
                madeAll_ = run("convert", {large, "-quality", "90", path})
                           && run("exiftool", {"-q", "-overwrite_original", "-Artist=Day Photographer",
                                               QStringLiteral("-Orientation#=%1").arg(orientations[(n / 5) % 4]), path});
                break;
            }
            case 2:
                madeAll_ = run("convert", {sample, "-depth", "16", stem + ".tif"});
                break;
            case 3:
                madeAll_ = run("convert", {sample, n % 2 ? stem + ".png" : stem + ".heic"});
                break;
            default:
                madeAll_ = writeMosaicedDng(stem + ".dng", picture);
                break;
            }
        }
        QFile::remove(sample);
        QFile::remove(large);
    }

    void TearDown() override
    {
        endSession();
        xmp_.reset();
    }

    void startSession()
    {
        // Sidecars follow an edit after 2 s instead of a minute.
        SharedSettings().setValue(QStringLiteral("FilterDialog/ForceQuickSidecarFlush"), true);
        session_ = std::make_unique<CatalogWindowSession>();
        window_ = session_->start("7.0.test");
        if (window_) {
            window_->resize(1400, 900);
            window_->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
        }
    }

    void endSession()
    {
        if (session_) {
            EXPECT_TRUE(session_->end()) << "the window did not close: " << session_->endFailure().toStdString();
        }
        session_.reset();
    }

    void SetUp() override
    {
        // As the program does before it reads or writes any metadata.
        xmp_ = std::make_unique<XMPLibInitContainer>();
        makePhotographs();
        ASSERT_TRUE(madeAll_) << "the home folder's photographs could not be made";
        // A look of the photographer's own, for the browser to offer.
        const QString presets = SettingsManager::defaultUserSettingsFolder();
        ASSERT_TRUE(QDir().mkpath(presets));
        MediaParams look;
        look.setValue(kVignette, 45);
        look.setSettingInfo(QLatin1String(kPresetName), QStringLiteral("Looks"), QString());
        ASSERT_TRUE(look.saveToFile(presets + QStringLiteral("/Looks__%1.r1o").arg(QLatin1String(kPresetName)),
                                    QStringLiteral("Lumivane")));
        startSession();
        ASSERT_TRUE(window_);
    }

    MediaItemsModel* model() const { return window_->mediaItemsModel(); }

    int filledItems() const { return session_->filledItems(); }

    QString currentName() const
    {
        const MediaItemPtr item = model()->mediaItem(model()->selectionModel()->currentIndex());
        return item ? item->filePath().fileName() : QString();
    }

    std::shared_ptr<ImageMediaItem> currentItem() const
    {
        return std::dynamic_pointer_cast<ImageMediaItem>(model()->mediaItem(model()->selectionModel()->currentIndex()));
    }

    MainScene* scene() const { return window_->previewArea()->mainView()->scene(); }

    QImage shownPreview() const
    {
        PreviewItem* preview = scene()->previewItem();
        return preview ? preview->backgroundFittedPixmap().toImage() : QImage();
    }

    // The preview once it has not changed for stillMs.
    QImage settledPreview(int stillMs = 500) const
    {
        QImage last = shownPreview();
        QElapsedTimer still;
        still.start();
        QElapsedTimer clock;
        clock.start();
        while (still.elapsed() < stillMs && clock.elapsed() < 15000) {
            QTest::qWait(50);
            const QImage now = shownPreview();
            if (now != last) {
                last = now;
                still.restart();
            }
        }
        return last;
    }

    // The preview once it is the render the view asked for at the view's
    // size (not the grid's thumbnail standing in, nor a render of the
    // embedded thumbnail or of an earlier size) and has then not changed
    // for stillMs; null when no such render comes.
    QImage renderedPreview(int stillMs = 500) const
    {
        const auto fits = [this] {
            PreviewItem* preview = scene()->previewItem();
            if (!preview)
                return false;
            const IntRect asked = preview->backgroundRequest().targetArea;
            const QImage shown = shownPreview();
            return !asked.IsEmpty() && shown.width() == asked.Width() && shown.height() == asked.Height();
        };
        if (!waitFor(fits, 30000))
            return QImage();
        return settledPreview(stillMs);
    }

    QWidget* previewViewport() const { return window_->previewArea()->mainView()->graphicsView()->viewport(); }

    // The view as the user sees it, once nothing in it (the picture, a
    // tool's overlay going) has changed for stillMs: on a loaded machine a
    // pass can rest longer than the picture's own half second between its
    // coarse and its full result.
    QImage settledView(int stillMs = 1000) const
    {
        QImage last = previewViewport()->grab().toImage();
        QElapsedTimer still;
        still.start();
        QElapsedTimer clock;
        clock.start();
        while (still.elapsed() < stillMs && clock.elapsed() < 30000) {
            QTest::qWait(100);
            const QImage now = previewViewport()->grab().toImage();
            if (now != last) {
                last = now;
                still.restart();
            }
        }
        return last;
    }

    // LV_SCREENSHOT_DIR keeps a picture of the window at each step's end.
    void keepPicture(const char* step) const
    {
        const QString folder = qEnvironmentVariable("LV_SCREENSHOT_DIR");
        if (!folder.isEmpty() && window_)
            window_->grab().save(folder + QStringLiteral("/day-%1.png").arg(QLatin1String(step)));
    }

    // The window's keys act only in the active window.
    void activate() const
    {
        QApplication::setActiveWindow(window_);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_));
    }

    void step1();
    void step2();
    void step3();
    void step4();
    void step5();
    void exportCurrent(int fileType, int bitDepth, const QString& folder);
    void step6();

    std::unique_ptr<XMPLibInitContainer> xmp_;
    QString folder_;
    bool madeAll_ = false;
    std::unique_ptr<CatalogWindowSession> session_;
    QPointer<LumivaneWindow> window_;
};

// Step 1: a fresh catalog; the folder is added, its photographs fill the
// grid and the first scan ends.
void WorkingDay::step1()
{
    ASSERT_EQ(model()->mediaItemCount(), 0);
    ASSERT_TRUE(window_->importFiles({folder_}));
    EXPECT_TRUE(waitFor([this] { return filledItems() == kPhotographs; }, 60000))
        << filledItems() << " of " << kPhotographs << " photographs in the grid";
    ThumbnailGroupView* grid = window_->gridView();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(waitFor([&] { return grid->cellAt(0) && grid->cellAt(0)->model()->hasRenderedImage(); }, 90000))
        << "first thumbnail: "
        << (grid->cellAt(0) ? (grid->cellAt(0)->model()->isRenderPending() ? "render pending" : "no render asked")
                            : "no cell");
    // The reconciler stays to follow the folder; its queue runs dry.
    EXPECT_TRUE(waitFor([] { return Scanner::stateText() == QLatin1String("Idle"); }, 60000))
        << "the first scan did not end: " << Scanner::stateDetails().join(" / ").toStdString();
    keepPicture("step1");
}

// Step 2: a double-clicked thumbnail opens fitted; a click shows 1:1 with the
// image point under the pointer kept; a drag pans; the arrow key steps on.
void WorkingDay::step2()
{
    ThumbnailGroupView* grid = window_->gridView();
    ASSERT_TRUE(waitFor([&] { return grid->cellAt(0) != nullptr; }, 30000));
    ThumbnailGraphicsWidget* cell = grid->cellAt(0);
    const QPoint centre = grid->mapFromScene(cell->sceneBoundingRect().center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    const QString first = currentName();
    ASSERT_FALSE(first.isEmpty());
    // Return would open it at 1:1; a double click opens it fitted. QTest
    // leaves out the release that ends a double click.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_EQ(window_->centralPage(), int(FilterWindow::PreviewPage));
    ASSERT_TRUE(waitFor([this] { return !shownPreview().isNull(); }, 30000));
    EXPECT_TRUE(waitFor([this] { return scene()->isInZoomFitMode() && scene()->zoomAnimation() >= 1.0; }, 5000));

    QWidget* viewport = previewViewport();
    const QPoint at(viewport->width() / 2 + 60, viewport->height() / 2 + 30);
    const QPointF before = scene()->mapGlobalToImage(false, viewport->mapToGlobal(at).x(), viewport->mapToGlobal(at).y());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(waitFor([this] { return !scene()->isInZoomFitMode() && scene()->zoomAnimation() >= 1.0; }, 5000));
    EXPECT_NEAR(scene()->previewScale(), scene()->oneToOne(), 1e-6);
    const QPointF after = scene()->mapGlobalToImage(false, viewport->mapToGlobal(at).x(), viewport->mapToGlobal(at).y());
    EXPECT_NEAR(after.x(), before.x(), 2.0);
    EXPECT_NEAR(after.y(), before.y(), 2.0);

    const QPointF placed = scene()->previewPos();
    UiInput::drag(viewport, at, at + QPoint(-40, -25));
    EXPECT_NE(scene()->previewPos(), placed) << "the drag did not pan";

    QTest::keyClick(viewport, Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return currentName() != first; }, 5000)) << "the arrow key did not step on";
    keepPicture("step2");
}

// Step 3: exposure from the keyboard and with the mouse brightens the
// preview, one undo step each; undo gives the earlier picture back exactly.
void WorkingDay::step3()
{
    std::shared_ptr<ImageMediaItem> item = currentItem();
    ASSERT_TRUE(item);
    window_->ZoomFit(false);
    ASSERT_TRUE(waitFor([&] { return scene()->mediaItem() == item && !shownPreview().isNull(); }, 30000));
    // The picture to come back to is the fitted render itself: on a loaded
    // machine the grid's thumbnail may stand in for it for seconds.
    const QImage original = renderedPreview(2000);
    ASSERT_FALSE(original.isNull()) << "no render of the fitted view came";
    Undoer* undo = window_->undoer();
    ASSERT_NE(undo, nullptr);
    const int steps = undo->undoCount();

    BasicPanel* basic = window_->basicPanel();
    ASSERT_NE(basic, nullptr);
    basic->setExpanded(true, false);
    activate();
    basic->setFocus();
    QTest::keyClick(basic, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(item->params().value(Exposure).toDouble(), 0.5);
    EXPECT_EQ(undo->undoCount(), steps + 1);
    EXPECT_TRUE(waitFor([&] { return meanGrey(shownPreview()) > meanGrey(original) + 3; }, 10000))
        << meanGrey(shownPreview()) << " against " << meanGrey(original);

    SliderControl* exposure = basic->sliderForKey(Exposure);
    ASSERT_NE(exposure, nullptr);
    QSlider* slider = exposure->slider();
    const QImage keyed = shownPreview();
    const QPoint handle = handleCentre(slider);
    UiInput::drag(slider, handle, handle + QPoint(30, 0), 6);
    EXPECT_GT(item->params().value(Exposure).toDouble(), 0.5);
    // The step is taken once the release is known to be no double click.
    EXPECT_TRUE(waitFor([&] { return undo->undoCount() == steps + 2; }, 3000))
        << "a drag is one undo step: " << undo->undoCount() - steps;
    EXPECT_TRUE(waitFor([&] { return meanGrey(shownPreview()) > meanGrey(keyed) + 1; }, 10000));

    QTest::keyClick(window_, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(item->params().value(Exposure).toDouble(), 0.0);
    EXPECT_EQ(currentItem(), item) << "the undo took the selection elsewhere: " << currentName().toStdString();
    EXPECT_TRUE(waitFor([&] { return shownPreview() == original; }, 10000))
        << "the preview after undo differs from the picture before the edits";
    keepPicture("step3");
}

// Step 4: three stars and a red label from the keyboard and a keyword typed
// into the Metadata panel reach the sidecar, as exiftool reads it; the
// filter bar's search finds the photograph by its keyword.
void WorkingDay::step4()
{
    const QString name = currentName();
    ASSERT_FALSE(name.isEmpty());
    activate();
    QTest::keyClick(window_, Qt::Key_3);
    QTest::keyClick(window_, Qt::Key_6);
    const QString sidecar = folder_ + QStringLiteral("/Lumivane Software/Lumivane X7/") + name + ".lumivanex7";
    EXPECT_TRUE(waitFor([&] { return exiftoolTag("XMP-xmp:Rating", sidecar) == QLatin1String("3"); }, 20000))
        << sidecar.toStdString() << ": rating '" << exiftoolTag("XMP-xmp:Rating", sidecar).toStdString() << "'";
    EXPECT_EQ(exiftoolTag("XMP-xmp:Label", sidecar), QStringLiteral("Red"));

    // A keyword typed into the Metadata panel reaches the sidecar too.
    MetadataPanel* metadata = window_->metadataPanel();
    ASSERT_NE(metadata, nullptr);
    metadata->setExpanded(true, false);
    ASSERT_TRUE(waitFor([&] { return metadata->isAttached(); }, 5000));
    auto* keywords = qobject_cast<QLineEdit*>(metadata->editorFor(MediaItemsModel::KeywordsRole));
    ASSERT_NE(keywords, nullptr);
    ASSERT_TRUE(waitFor([&] { return keywords->isEnabled(); }, 5000));
    keywords->setFocus();
    QTest::keyClicks(keywords, QStringLiteral("Lighthouse"));
    QTest::keyClick(keywords, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return exiftoolTag("XMP-dc:Subject", sidecar) == QLatin1String("Lighthouse"); }, 20000))
        << "subject '" << exiftoolTag("XMP-dc:Subject", sidecar).toStdString() << "'";

    // The filter bar's search asks the catalog: only this photograph holds
    // the word; cleared, the whole folder is back.
    ASSERT_NE(window_->filterSortDock(), nullptr);
    SearchLineEdit* search = window_->filterSortDock()->filterSortBar()->searchText();
    ASSERT_NE(search, nullptr);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("Lighthouse"));
    EXPECT_TRUE(waitFor([&] { return model()->mediaItemCount() == 1; }, 20000))
        << model()->mediaItemCount() << " photographs found";
    if (model()->mediaItemCount() == 1) {
        EXPECT_EQ(model()->mediaItem(model()->indexForFlatRow(0))->filePath().fileName(), name);
    }
    keepPicture("step4-search");
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_TRUE(waitFor([&] { return model()->mediaItemCount() == kPhotographs; }, 20000))
        << model()->mediaItemCount() << " photographs after the search was cleared";
    // The photograph found stays the current one.
    EXPECT_TRUE(waitFor([&] { return currentName() == name; }, 5000))
        << "current after the search: '" << currentName().toStdString() << "'";
    keepPicture("step4");
}


// Step 5: a preset from the browser, a crop with the crop tool, and a new
// layer at exposure -1 brushed in across the left half's middle: the
// preview takes the crop's size and darkens along the stroke only.
void WorkingDay::step5()
{
    std::shared_ptr<ImageMediaItem> item = currentItem();
    ASSERT_TRUE(item);
    window_->ZoomFit(false);
    ASSERT_TRUE(waitFor([&] { return scene()->mediaItem() == item && !shownPreview().isNull(); }, 30000));
    settledPreview();
    QGraphicsView* view = window_->previewArea()->mainView()->graphicsView();
    QWidget* viewport = view->viewport();
    const auto onView = [&](double fx, double fy) {
        PreviewItem* image = scene()->previewItem();
        const QRectF shown = image->mapRectToScene(image->boundingRect());
        return view->mapFromScene(shown.topLeft() + QPointF(shown.width() * fx, shown.height() * fy));
    };
    const auto greyAt = [&](double fx, double fy) { return qGray(viewport->grab().toImage().pixel(onView(fx, fy))); };
    // The picture without the layer, on the stroke's path and across from it.
    activate();
    Undoer* undo = window_->undoer();
    ASSERT_NE(undo, nullptr);

    // A click on a preset's tile in the browser: one undo step named after it.
    SettingsWidget* browser = window_->presetBrowser();
    ASSERT_NE(browser, nullptr);
    window_->presetBrowserPanel()->setExpanded(true, false);
    window_->presetBrowserPanel()->show();
    browser->show();
    SettingsManager* library = window_->presets()->settingsLibrary();
    ASSERT_TRUE(waitFor([&] { return !library->isVerifying(); }, 20000));
    SettingThumbnail* tile = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QString& key : browser->scene()->settingKeys())
                if (browser->scene()->thumbnail(key)->name() == QLatin1String(kPresetName))
                    tile = browser->scene()->thumbnail(key);
            return tile != nullptr;
        },
        10000))
        << "no tile for the preset";
    ASSERT_TRUE(openCategoryOf(browser, tile->settingId()));
    QGraphicsView* tiles = browser->view();
    tiles->ensureVisible(tile);
    const int beforePreset = undo->undoCount();
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tiles->mapFromScene(tile->sceneBoundingRect().center()));
    EXPECT_EQ(item->params().value(kVignette).toInt(), 45);
    EXPECT_EQ(undo->undoCount(), beforePreset + 1);
    EXPECT_EQ(item->history().entries().list.last().description, QLatin1String(kPresetName));

    // F2, a drag of the crop's lower right corner towards the middle, F2:
    // the crop is kept and the preview takes its size.
    const QRectF uncropped = scene()->previewItem()->boundingRect();
    QTest::keyClick(window_, Qt::Key_F2);
    TransformParameterControl* transform = window_->transformControl();
    ASSERT_NE(transform, nullptr);
    TransformPreviewControl* crop = transform->previewControl();
    ASSERT_NE(crop, nullptr);
    ASSERT_TRUE(waitFor([&] { return crop->isToolActive() && !crop->cropRect().isEmpty(); }, 20000));
    QTest::qWait(300);
    const QRectF frame = crop->cropRect();
    // The overlay keeps its size at any zoom: its points reach the view
    // through its device transform.
    const QTransform toView = crop->deviceTransform(view->viewportTransform());
    const QPoint corner = toView.map(frame.bottomRight() - QPointF(2, 2)).toPoint();
    const QPoint inward = toView.map(frame.center() + (frame.bottomRight() - frame.center()) * 0.2).toPoint();
    UiInput::drag(viewport, corner, inward, 8);
    keepPicture("step5-crop");
    QTest::keyClick(window_, Qt::Key_F2);
    ASSERT_TRUE(waitFor([&] { return !crop->isToolActive(); }, 5000));
    TransformParameters kept;
    kept.fromJsonString(item->params().value(EditKey::Transform, item->params().findLayerWithKey(EditKey::Transform)).toString());
    EXPECT_TRUE(kept.hasAdjustedSize()) << "no crop was kept";
    EXPECT_TRUE(waitFor(
        [&] {
            const QRectF shown = scene()->previewItem()->boundingRect();
            return shown.width() < uncropped.width() * 0.9 && shown.height() < uncropped.height() * 0.9;
        },
        20000))
        << "the preview keeps the uncropped size";
    // The greys without the layer come from the cropped render itself: the
    // crop empties the preview until that render comes, and on a loaded
    // machine the empty view can stand still for well over a second.
    ASSERT_FALSE(renderedPreview().isNull()) << "no render of the cropped view came";
    settledView();
    // The crop kept the picture's upper left; the preview shows no canvas there.
    EXPECT_GT(greyAt(0.05, 0.05), 20) << "the cropped preview's corner is empty";

    const int plainLeft = greyAt(0.25, 0.5);
    const int plainRight = greyAt(0.75, 0.5);

    LayersPanel* layers = window_->layersPanel();
    ASSERT_NE(layers, nullptr);
    layers->setExpanded(true, false);
    const int rows = layers->rows().size();
    QTest::mouseClick(layers->addLayerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return layers->rows().size() == rows + 1; }, 5000));
    const int layer = item->params().currentLayerIndex();
    ASSERT_GT(layer, 0);

    // Shift+D twice on the Basic panel: -1 on the new layer.
    BasicPanel* basic = window_->basicPanel();
    basic->setExpanded(true, false);
    activate();
    basic->setFocus();
    QTest::keyClick(basic, Qt::Key_D, Qt::ShiftModifier);
    QTest::keyClick(basic, Qt::Key_D, Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([&] { return item->params().value(Exposure, layer).toDouble() == -1.0; }, 3000))
        << item->params().value(Exposure, layer).toDouble();

    QAction* panel = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("brushPanel"));
    ASSERT_NE(panel, nullptr);
    if (!panel->isChecked())
        panel->trigger();
    InPreviewBrushControl* brush = window_->brushControl();
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(waitFor([&] { return brush->parentItem() == scene()->previewItem(); }, 5000));
    QTest::qWait(500);
    brush->brushManager()->setWidth(40);
    brush->brushManager()->setFeathering(0);
    brush->brushManager()->setPressure(100);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.05, 0.5));
    for (int i = 1; i <= 12; ++i) {
        QMouseEvent move(QEvent::MouseMove, onView(0.05 + 0.4 * i / 12.0, 0.5), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.45, 0.5));
    ASSERT_TRUE(item->params().value(kStrokes, layer).isValid()) << "no stroke in the layer's mask";
    // Painted, the layer darkens the stroke's path only; across from it the
    // picture is as it was without the layer.
    EXPECT_TRUE(waitFor([&] { return greyAt(0.25, 0.5) < plainLeft - 10; }, 20000))
        << "on the stroke: " << greyAt(0.25, 0.5) << " against " << plainLeft << " without the layer";
    settledPreview();
    settledView();
    EXPECT_NEAR(greyAt(0.75, 0.5), plainRight, 3);
    keepPicture("step5");
    panel->trigger();
}

// Exports the current photograph through the window's export dialog, with
// the file type and bit depth picked in it, into the folder.
void WorkingDay::exportCurrent(int fileType, int bitDepth, const QString& folder)
{
    ASSERT_TRUE(exportThroughTheDialog(*window_, folder, fileType, bitDepth, 1, 60000));
}

// The mean grey of a band of an image, in fractions of its size.
double bandGrey(const QImage& image, double left, double right, double top, double bottom)
{
    const QRect band(QPoint(int(image.width() * left), int(image.height() * top)),
                     QPoint(int(image.width() * right), int(image.height() * bottom)));
    return meanGrey(image.copy(band));
}

// Step 6: the edited photograph goes out as JPEG and as TIFF at its cropped
// size, the brushed stroke darker than the rows beside it, with its Exif and
// its keyword. The photograph is a JPEG: a TIFF asked for at 16 bits is
// rendered from its 8 bits and written at the 16 bits chosen.
void WorkingDay::step6()
{
    const QString name = currentName();
    ASSERT_FALSE(name.isEmpty());
    std::shared_ptr<ImageMediaItem> item = currentItem();
    ASSERT_TRUE(item);
    // The crop of step 5, as the photograph is seen (its Exif orientation).
    QSize cropped = item->croppedSize();
    if (item->orientation() >= 5)
        cropped.transpose();
    const QString expectedSize = QStringLiteral("%1 %2").arg(cropped.width()).arg(cropped.height());

    const struct
    {
        int type;
        int depth;
        const char* folder;
        const char* format;
    } outputs[] = {{3, 1, "jpeg", "JPEG 8"}, {4, 2, "tiff", "TIFF 16"}};
    for (const auto& output : outputs) {
        const QString folder = TestGraphicsApplication::testHome() + "/Exports/" + output.folder;
        QDir().mkpath(folder);
        exportCurrent(output.type, output.depth, folder);
        if (HasFatalFailure())
            return;
        const QStringList files = QDir(folder).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << output.folder;
        const QString file = QDir(folder).filePath(files.first());
        QProcess check;
        check.start("identify", {"-format", "%m %z %w %h", file});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()).trimmed(),
                  QString::fromLatin1(output.format) + QLatin1Char(' ') + expectedSize)
            << file.toStdString();
        EXPECT_EQ(exiftoolTag("Artist", file), QStringLiteral("Day Photographer")) << file.toStdString();
        EXPECT_EQ(exiftoolTag("Subject", file), QStringLiteral("Lighthouse")) << file.toStdString();

        // ImageMagick reads it; the stroke along the middle of the left half
        // is darker than the rows above and below it.
        const QString png = file + QStringLiteral(".png");
        ASSERT_TRUE(run("convert", {file, "-depth", "8", png})) << file.toStdString();
        const QImage picture(png);
        ASSERT_FALSE(picture.isNull());
        const double stroke = bandGrey(picture, 0.15, 0.35, 0.49, 0.51);
        const double beside = (bandGrey(picture, 0.15, 0.35, 0.30, 0.34) + bandGrey(picture, 0.15, 0.35, 0.66, 0.70)) / 2;
        EXPECT_LT(stroke, beside * 0.8) << file.toStdString() << ": stroke " << stroke << ", beside " << beside;
        // The crop kept the picture's upper left: nothing there is canvas.
        EXPECT_GT(bandGrey(picture, 0.0, 0.1, 0.0, 0.1), 20) << file.toStdString() << ": the corner is empty";
        const double right = bandGrey(picture, 0.65, 0.85, 0.49, 0.51);
        const double rightBeside = (bandGrey(picture, 0.65, 0.85, 0.30, 0.34) + bandGrey(picture, 0.65, 0.85, 0.66, 0.70)) / 2;
        EXPECT_GT(right, rightBeside * 0.8) << file.toStdString() << ": the right half is darkened too";
        QFile::remove(png);
    }
    keepPicture("step6");
}

#define WALK(step)                                                                                                    \
    do {                                                                                                              \
        step();                                                                                                       \
        if (HasFatalFailure())                                                                                        \
            return;                                                                                                   \
    } while (false)

TEST_F(WorkingDay, Step1_AFolderAddedToAFreshCatalogFillsTheGrid)
{
    step1();
}

TEST_F(WorkingDay, Step2_ThePreviewFitsZoomsPansAndSteps)
{
    WALK(step1);
    step2();
}

TEST_F(WorkingDay, Step3_ExposureBrightensThePreviewAndUndoGivesItBack)
{
    WALK(step1);
    WALK(step2);
    step3();
}

TEST_F(WorkingDay, Step4_RatingLabelAndKeywordReachTheSidecarAndTheSearchFindsIt)
{
    WALK(step1);
    WALK(step2);
    WALK(step3);
    step4();
}

TEST_F(WorkingDay, Step5_APresetACropAndABrushedLayerShowInThePreview)
{
    WALK(step1);
    WALK(step2);
    WALK(step3);
    WALK(step4);
    step5();
}

TEST_F(WorkingDay, Step6_TheEditedPhotographGoesOutAsJpegAndSixteenBitTiff)
{
    WALK(step1);
    WALK(step2);
    WALK(step3);
    WALK(step4);
    WALK(step5);
    step6();
}

TEST_F(WorkingDay, Step7_AfterARestartTheFolderSelectionAndEditsComeBack)
{
    WALK(step1);
    WALK(step2);
    WALK(step3);
    WALK(step4);
    WALK(step5);
    WALK(step6);
    std::shared_ptr<ImageMediaItem> item = currentItem();
    ASSERT_TRUE(item);
    const QString name = currentName();
    BasicPanel* basic = window_->basicPanel();
    basic->setExpanded(true, false);
    activate();
    basic->setFocus();
    // Half a stop back on the brushed layer of step 5, just before the quit.
    const int layers = item->params().layerCount();
    const int layer = item->params().currentLayerIndex();
    ASSERT_GT(layer, 0);
    QTest::keyClick(basic, Qt::Key_F, Qt::ShiftModifier);
    ASSERT_DOUBLE_EQ(item->params().value(Exposure, layer).toDouble(), -0.5);
    // The strokes as they are stored: their points come back from that text.
    const QString strokes = StrokeList::fromVariant(item->params().value(kStrokes, layer)).toString();
    ASSERT_FALSE(strokes.isEmpty());
    item.reset();

    endSession();
    startSession();
    ASSERT_TRUE(window_);
    EXPECT_TRUE(waitFor([this] { return filledItems() == kPhotographs; }, 60000))
        << filledItems() << " of " << kPhotographs << " photographs after the restart";
    EXPECT_TRUE(waitFor([&] { return currentName() == name; }, 10000))
        << "current after the restart: " << currentName().toStdString();
    std::shared_ptr<ImageMediaItem> again = currentItem();
    ASSERT_TRUE(again);
    // The whole edit: its layers, the brushed layer's exposure and strokes,
    // the preset's vignette and the crop.
    const MediaParams& edit = again->params();
    EXPECT_EQ(edit.layerCount(), layers);
    EXPECT_DOUBLE_EQ(edit.value(Exposure, layer).toDouble(), -0.5);
    EXPECT_EQ(StrokeList::fromVariant(edit.value(kStrokes, layer)).toString(), strokes);
    EXPECT_EQ(edit.value(kVignette, 0).toInt(), 45);
    EXPECT_GE(edit.findLayerWithKey(EditKey::Transform), 0) << "the crop did not come back";
    keepPicture("step7");
}

} // namespace
