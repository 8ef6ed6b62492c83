// The editing window over three real JPEGs, all selected: Random in the
// Overlays panel gives each image a texture of its own in one undo step; a
// turn asked for before the thumbnails have come still turns the images and
// their edits; the bar over the preview turns the selection by real clicks;
// the "Disable Grain" preference and the metadata panel's crop button reach
// the window.
#include "ControlPanel.h"
#include "EditWindowOverModel.h"
#include "FilterSortSettings.h"
#include "DisplayParams.h"
#include "FourCharCode.h"
#include "LumivaneWindow.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MetadataEditBar.h"
#include "EditParameterKeys.h"
#include "MetadataPanel.h"
#include "PreferencesPane.h"
#include "OverlayTextureFiles.h"
#include "ProtectLocation.h"
#include "QtTestPrinters.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "SingleLayer.h"
#include "TextureBrowser.h"
#include "TextureSwitchControl.h"
#include "ThumbnailControlState.h"
#include "UiGrab.h"
#include "Undoer.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QCheckBox>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const int kTexture = fourCharCode("TDLy");
const int kProtectPoint = fourCharCode("TLcp");
const int kOrientation = 273;
constexpr int kImages = 3;

class LumivaneWindowSelectedImages : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        prepareForWindows();
        installProtectLocationEditServices();
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        for (const char* base : { "DustA", "DustB", "DustC", "DustD" })
            ASSERT_TRUE(addUserTexture(QLatin1String(base), QLatin1String(base), QStringLiteral("Grunge"), kTexture,
                                       QStringLiteral("DustScratch")));
        const char* colours[] = { "xc:#303030", "xc:#808080", "xc:#d0d0d0" };
        for (int i = 0; i < kImages; ++i) {
            const QString name = QStringLiteral("street%1.jpg").arg(i);
            ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", QLatin1String(colours[i]),
                                                     folder_.filePath(name) }),
                      0);
            auto item = scannedJpegItem(folder_.path(), name, QSize(600, 400));
            // The overlays keep this point of each picture clear.
            MediaParams edit;
            edit.setValue(kProtectPoint, QStringLiteral("0.25 0.75"));
            item->setHistory(MediaParamsHistory(edit, QStringLiteral("Protect")));
            items_[i] = item;
            model_.appendMediaItem(item);
        }
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1400, 900);
    }

    void TearDown() override
    {
        waitForThumbnailRenders(window_.gridView(), kImages);
        QTest::qWait(50);
        clearUserTextures();
    }

    void show()
    {
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    // All three selected, the last current, as the model's selection.
    void selectAll()
    {
        QItemSelectionModel* selection = model_.selectionModel();
        selection->select(QItemSelection(model_.index(0, 0), model_.index(2, 0)), QItemSelectionModel::ClearAndSelect);
        selection->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::NoUpdate);
    }
    // All three clicked in the grid, then opened in the preview with Return.
    void clickAllAndOpen()
    {
        ThumbnailGroupView* grid = window_.gridView();
        ASSERT_TRUE(waitForCondition([&] { return grid->cellAt(0) && grid->cellAt(1) && grid->cellAt(2); }));
        for (int position = 0; position < 3; ++position)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, position ? Qt::ControlModifier : Qt::NoModifier,
                              grid->mapFromScene(grid->cellAt(position)->sceneBoundingRect().center()));
        // Ctrl adds without moving the current image; a plain click inside
        // the selection makes the last one current and keeps all three.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->mapFromScene(grid->cellAt(2)->sceneBoundingRect().center()));
        ASSERT_EQ(model_.selectionModel()->selectedIndexes().size(), 3);
        ASSERT_EQ(model_.selectionModel()->currentIndex().row(), 2);
        QTest::keyClick(&window_, Qt::Key_Return);
        ASSERT_EQ(window_.centralPage(), FilterWindow::PreviewPage);
    }
    SingleLayer textureOf(int row) const
    {
        SingleLayer layer;
        layer.fromString(items_[row]->params().value(kTexture).toString());
        return layer;
    }
    QString pointOf(int row) const { return items_[row]->params().value(kProtectPoint).toString(); }

    QTemporaryDir folder_;
    std::shared_ptr<ImageMediaItem> items_[kImages];
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
};

} // namespace

TEST_F(LumivaneWindowSelectedImages, RandomGivesEachSelectedImageATextureOfItsOwnInOneUndoStep)
{
    show();
    clickAllAndOpen();
    auto* overlays = window_.panel(QStringLiteral("Overlays"));
    TextureBrowser* browser = window_.textureBrowser();
    ASSERT_TRUE(overlays && browser);
    TextureSwitchControl* chooser = browser->chooser(kTexture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser->isLoaded(); }, 10000));
    overlays->setExpanded(true, false);
    QTest::qWait(100);
    QGroupBox* group = browser->groupBox(kTexture);
    QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, QPoint(12, 8));
    ASSERT_TRUE(group->isChecked());
    ASSERT_TRUE(chooser->setTexture(QStringLiteral("DustA.png"), QString()));
    const QSet<QString> textures { QStringLiteral("DustA.png"), QStringLiteral("DustB.png"),
                                   QStringLiteral("DustC.png"), QStringLiteral("DustD.png") };

    // The current image (the last clicked) gets what the panel shows; the
    // two others each a texture of the category other than that one.
    bool othersDiffered = false;
    QStringList before;
    for (int press = 0; press < 6; ++press) {
        before.clear();
        for (int row = 0; row < 3; ++row)
            before << items_[row]->params().value(kTexture).toString();
        const int steps = undoer_.undoCount();
        QTest::mouseClick(browser->button(kTexture, "random"), Qt::LeftButton);
        ASSERT_EQ(undoer_.undoCount(), steps + 1) << press;
        const SingleLayer current = textureOf(2);
        EXPECT_EQ(current.filePath, browser->layer(kTexture).filePath) << press;
        EXPECT_TRUE(textures.contains(current.filePath)) << current.filePath.toStdString();
        for (int row = 0; row < 2; ++row) {
            const SingleLayer other = textureOf(row);
            EXPECT_TRUE(textures.contains(other.filePath)) << other.filePath.toStdString();
            EXPECT_NE(other.filePath, current.filePath) << press << " " << row;
            EXPECT_TRUE(other.enabled);
            EXPECT_FALSE(other.flipHorizontal && other.flipVertical);
        }
        othersDiffered = othersDiffered || textureOf(0).toString() != textureOf(1).toString();
    }
    // Three textures and three flips each: drawn apart at least once in six.
    EXPECT_TRUE(othersDiffered);

    // One undo takes the last Random back from all three.
    window_.Undo();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(items_[row]->params().value(kTexture).toString(), before.at(row)) << row;
}

TEST_F(LumivaneWindowSelectedImages, ATurnAskedForBeforeTheThumbnailsHaveComeTurnsTheImagesAndTheirEdits)
{
    // Nothing has run yet: no thumbnail has been rendered.
    selectAll();
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->numThumbnails(), 3);
    for (int position = 0; position < 3; ++position) {
        if (ThumbnailGraphicsWidget* cell = grid->cellAt(position)) {
            ASSERT_TRUE(cell->model()->renderedPixmap().isNull());
        }
    }
    window_.onRotateSelectedRight();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model_.index(row, 0).data(kOrientation).toInt(), 6) << row;
        // A clockwise quarter turn: (x, y) becomes (1 - y, x).
        EXPECT_EQ(pointOf(row), QStringLiteral("0.25 0.25")) << row;
    }
    // The thumbnails that come show the pictures upright on their side.
    show();
    ASSERT_TRUE(waitForCondition([&] {
        for (int position = 0; position < 3; ++position) {
            ThumbnailGraphicsWidget* cell = grid->cellAt(position);
            if (!cell || cell->model()->isRenderPending() || cell->model()->renderedPixmap().isNull())
                return false;
        }
        return true;
    }));
    for (int position = 0; position < 3; ++position) {
        const QPixmap shown = grid->cellAt(position)->model()->renderedPixmap();
        EXPECT_GT(shown.height(), shown.width()) << position;
    }
}

TEST_F(LumivaneWindowSelectedImages, TheBarOverThePreviewTurnsTheSelectionWhateverFieldHasTheFocus)
{
    show();
    clickAllAndOpen();
    auto* bar = window_.findChild<MetadataEditBar*>(QStringLiteral("metadataEditBar"));
    ASSERT_NE(bar, nullptr);
    // The turn buttons shown, as the bar's menu of controls shows them.
    ThumbnailControlState* controls = model_.filterSortSettings()->editBarState();
    ASSERT_NE(controls, nullptr);
    if (!controls->isControlVisible(1))
        controls->actions().at(1)->trigger();
    auto* right = bar->findChild<QToolButton*>(QStringLiteral("rotateRight"));
    auto* left = bar->findChild<QToolButton*>(QStringLiteral("rotateLeft"));
    ASSERT_TRUE(right && left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return right->isVisible() && right->isEnabled(); }, 2000));
    // A text field keeps the focus: a click on a turn is still a turn.
    QLineEdit field(&window_);
    field.setText(QStringLiteral("harbour"));
    field.show();
    field.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 2000));
    field.setCursorPosition(4);

    const int steps = undoer_.undoCount();
    QTest::mouseClick(right, Qt::LeftButton);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model_.index(row, 0).data(kOrientation).toInt(), 6) << row;
        EXPECT_EQ(pointOf(row), QStringLiteral("0.25 0.25")) << row;
    }
    EXPECT_GT(undoer_.undoCount(), steps);
    QTest::mouseClick(left, Qt::LeftButton);
    QTest::mouseClick(left, Qt::LeftButton);
    for (int row = 0; row < 3; ++row) {
        // Upright turned a quarter to the left: 8; the point (y, 1 - x).
        EXPECT_EQ(model_.index(row, 0).data(kOrientation).toInt(), 8) << row;
        EXPECT_EQ(pointOf(row), QStringLiteral("0.75 0.75")) << row;
    }
    EXPECT_EQ(field.cursorPosition(), 4);
    EXPECT_FALSE(window_.passedOverSteps().contains(QStringLiteral("rotate left")));
}

TEST_F(LumivaneWindowSelectedImages, DisablingGrainInThePreferencesTakesItOutOfThePreviewAndThePanelAway)
{
    SharedSettings().remove(QStringLiteral("FilterDialog/Lumivane/Disable Grain"));
    // Strong grain on every image.
    for (int row = 0; row < 3; ++row) {
        MediaParams edit = items_[row]->params();
        edit.setValue(fourCharCode("CGeg"), true);
        edit.setValue(fourCharCode("CGst"), 200.0);
        model_.setData(model_.index(row, 0), QVariant::fromValue(edit), MediaItemsModel::ReplaceParamsRole);
    }
    show();
    clickAllAndOpen();
    ControlPanel* grain = window_.panel(QStringLiteral("Grain"));
    ASSERT_NE(grain, nullptr);
    ASSERT_TRUE(grain->isAvailable());
    // How far the greys of a patch of the flat picture spread.
    const auto spread = [&] {
        QGraphicsView* view = window_.previewArea()->mainView()->graphicsView();
        const QImage shown = view->viewport()->grab().toImage();
        const QPoint centre = shown.rect().center();
        double sum = 0;
        double squares = 0;
        int count = 0;
        for (int y = centre.y() - 20; y < centre.y() + 20; ++y)
            for (int x = centre.x() - 20; x < centre.x() + 20; ++x) {
                const double grey = qGray(shown.pixel(x, y));
                sum += grey;
                squares += grey * grey;
                ++count;
            }
        const double mean = sum / count;
        return std::sqrt(std::max(0.0, squares / count - mean * mean));
    };
    ASSERT_TRUE(waitForCondition([&] { return spread() > 4; })) << spread();
    // The box on the General page, written as the page closes.
    const auto toggle = [&] {
        std::unique_ptr<PreferencesPane> page(window_.createPreferencesPane(QStringLiteral("General")));
        ASSERT_TRUE(page);
        page->show();
        auto* box = page->findChild<QCheckBox*>(QStringLiteral("grainDisabledCheckBox"));
        ASSERT_TRUE(box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
        page->hide();
    };
    toggle();
    EXPECT_FALSE(grain->isAvailable());
    EXPECT_FALSE(grain->isShown());
    // Off the screen only: the edits keep their grain for what goes out.
    EXPECT_FALSE(DisplayParams::isGrainAllowed());
    EXPECT_TRUE(items_[2]->params().displayParams().grain());
    EXPECT_TRUE(waitForCondition([&] { return spread() < 1.5; })) << spread();
    toggle();
    EXPECT_TRUE(grain->isAvailable());
    EXPECT_TRUE(grain->isShown());
    EXPECT_TRUE(waitForCondition([&] { return spread() > 4; })) << spread();
    SharedSettings().remove(QStringLiteral("FilterDialog/Lumivane/Disable Grain"));
}

TEST_F(LumivaneWindowSelectedImages, TheMetadataPanelsCropButtonOpensTheCropToolTheProcessVersionOffers)
{
    show();
    clickAllAndOpen();
    MetadataPanel* metadata = window_.metadataPanel();
    QAction* rotate = window_.cropAndRotateAction();
    QAction* transform = window_.cropAndTransformAction();
    ASSERT_TRUE(metadata && rotate && transform);
    // The newest process version has only Crop and Transform.
    ASSERT_FALSE(rotate->isVisible());
    ASSERT_TRUE(transform->isVisible());
    QSignalSpy rotated(rotate, &QAction::triggered);
    QSignalSpy transformed(transform, &QAction::triggered);
    emit metadata->cropRotateClicked();
    EXPECT_EQ(rotated.count(), 0);
    EXPECT_EQ(transformed.count(), 1);

    // The panel's own button beside the dimensions, clicked as a user does.
    metadata->setExpanded(true, false);
    auto* button = metadata->findChild<QToolButton*>(QStringLiteral("cropRotateButton"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(waitForCondition([&] { return button->isEnabled() && button->isVisible(); }));
    EXPECT_FALSE(button->icon().pixmap(18, 18).isNull());
    UiGrab::of(*button->parentWidget(), QStringLiteral("dimensions"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(rotated.count(), 0);
    EXPECT_EQ(transformed.count(), 2);
}

// A crop changed through the controls gives the image a new size: the
// metadata panel shows it at once, though the model announces only the edit.
TEST_F(LumivaneWindowSelectedImages, ANewCropShowsTheNewSizeInTheMetadataPanel)
{
    show();
    clickAllAndOpen();
    MetadataPanel* metadata = window_.metadataPanel();
    ASSERT_TRUE(metadata);
    metadata->setExpanded(true, false);
    QWidget* dimensions = metadata->editorFor(MediaItemsModel::DimensionsRole);
    ASSERT_TRUE(dimensions);
    const QModelIndex current = model_.selectionModel()->currentIndex();
    const auto sizeText = [&] {
        const QSize size = model_.data(current, MediaItemsModel::DimensionsRole).toSize();
        return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    };
    const QString before = sizeText();
    ASSERT_TRUE(waitForCondition([&] { return dimensions->property("text").toString() == before; }))
        << dimensions->property("text").toString().toStdString();
    window_.OnUIParameterChanged(EditKey::CropAndRotation, QStringLiteral("0.1,0.1,0.5,0.5,0"));
    const QString after = sizeText();
    ASSERT_NE(after, before);
    EXPECT_EQ(dimensions->property("text").toString(), after);
}
