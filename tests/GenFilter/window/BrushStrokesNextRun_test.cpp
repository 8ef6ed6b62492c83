// A stroke brushed just before the quit, with the brush still open, in two
// processes of the catalog program on one home: the second finds it.
#include "TestGraphicsApplication.h"

#include "BrushManager.h"
#include "CatalogWindowSession.h"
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
#include "PreviewItem.h"
#include "Scanner.h"
#include "ShortcutManager.h"
#include "StrokeList.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "NextRunStep.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One test body plays three parts, chosen by LV_NEXT_RUN_STEP. With neither step set it makes a
// temporary home and a photograph, then has the "brush" and "find" steps run in turn. The brush
// step paints through real mouse events and ends its session; the find step starts a new session
// and compares what it loads. The steps share no memory, so the layer index and the stroke text
// pass between them in a record file, which the sidecar check also reads.
constexpr int kStrokes = fourCharCode("BRst");
const char* const kPhoto = "brushed.jpg";

// Gives null when the current item is not an image, so callers check the result before use.
std::shared_ptr<ImageMediaItem> currentImage(LumivaneWindow* window)
{
    MediaItemsModel* model = window->mediaItemsModel();
    return std::dynamic_pointer_cast<ImageMediaItem>(model->mediaItem(model->selectionModel()->currentIndex()));
}

// Where the first run leaves the layer and its strokes for the second.
QString recordFile(const QString& photos)
{
    // The file lies beside the photograph folder, not in it, so the import doesn't meet it: for
    // Pictures/Brushed it is Pictures/strokes.txt.
    return photos + QStringLiteral("/../strokes.txt");
}

// The strokes of a layer as they are stored.
QString strokesText(const MediaParams& edit, int layer)
{
    // Both runs make the text in this one way, so the second can compare plain strings.
    return StrokeList::fromVariant(edit.value(kStrokes, layer)).toString();
}

// Returns null when the session can't start, and callers assert on it. The check inside is an
// EXPECT because a fatal gtest assertion can't be used in a function that returns a value.
LumivaneWindow* startTheProgram(CatalogWindowSession& session)
{
    LumivaneWindow* window = session.start("7.0.test");
    if (window) {
        window->resize(1200, 800);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    return window;
}

// The first run: the photograph's folder is added, the photograph opened in
// the preview, a new layer brushed across the middle; the program quits
// with the brush open. The layer and its strokes go to the record file.
void brushAndQuit(const QString& folder, const QString& record)
{
    // Declared before the session so that it is destroyed after it.
    XMPLibInitContainer xmp;
    CatalogWindowSession session;
    LumivaneWindow* window = startTheProgram(session);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->importFiles({ folder }));
    ASSERT_TRUE(waitFor([&] { return session.filledItems() == 1; }, 60000));
    EXPECT_TRUE(waitFor([] { return Scanner::stateText() == QLatin1String("Idle"); }, 60000));
    ThumbnailGroupView* grid = window->gridView();
    // The grid may not have built its cell yet even though the item is filled, and the click below
    // needs the cell's rectangle.
    ASSERT_TRUE(waitFor([&] { return grid->cellAt(0) != nullptr; }, 30000));
    QApplication::setActiveWindow(window);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->mapFromScene(grid->cellAt(0)->sceneBoundingRect().center()));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_EQ(window->centralPage(), int(FilterWindow::PreviewPage));
    const std::shared_ptr<ImageMediaItem> item = currentImage(window);
    ASSERT_TRUE(item);
    MainScene* scene = window->previewArea()->mainView()->scene();
    // Both conditions are needed: the scene must have switched to this image, and the preview item
    // must exist, since the brush positions are computed from it.
    ASSERT_TRUE(waitFor([&] { return scene->mediaItem() == item && scene->previewItem(); }, 30000));

    LayersPanel* layers = window->layersPanel();
    ASSERT_NE(layers, nullptr);
    layers->setExpanded(true, false);
    // Taken before the click, so the wait below sees exactly one row added, however many there
    // were.
    const int rows = layers->rows().size();
    QTest::mouseClick(layers->addLayerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return layers->rows().size() == rows + 1; }, 5000));
    // The new layer is expected to be the current one. Its index is what the second run uses to
    // look up the strokes.
    const int layer = item->params().currentLayerIndex();
    ASSERT_GT(layer, 0);

    QAction* brushPanel = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("brushPanel"));
    ASSERT_NE(brushPanel, nullptr);
    brushPanel->trigger();
    ASSERT_TRUE(brushPanel->isChecked());
    InPreviewBrushControl* brush = window->brushControl();
    ASSERT_NE(brush, nullptr);
    // The brush control must sit on the preview item before the mouse is pressed, or the drag
    // would not be aimed at a brush on this picture.
    ASSERT_TRUE(waitFor([&] { return brush->parentItem() == scene->previewItem(); }, 5000));
    QTest::qWait(500);
    brush->brushManager()->setWidth(30);
    QGraphicsView* view = window->previewArea()->mainView()->graphicsView();
    // Turns fractions of the shown picture into viewport pixels. With a picture 600 units wide in
    // the scene, 0.2 is 120 units from its left edge. The rectangle is read anew on each call, so
    // a moved or rescaled picture is followed.
    const auto onView = [&](double fx, double fy) {
        PreviewItem* image = scene->previewItem();
        const QRectF shown = image->mapRectToScene(image->boundingRect());
        return view->mapFromScene(shown.topLeft() + QPointF(shown.width() * fx, shown.height() * fy));
    };
    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.2, 0.5));
    // Eight even steps of 0.075 of the width: the first move lands at 0.275, the last at 0.8,
    // where the button is released.
    for (int i = 1; i <= 8; ++i) {
        // A drag in Qt's terms: no button caused the move, but the left one is held.
        QMouseEvent move(QEvent::MouseMove, onView(0.2 + 0.6 * i / 8.0, 0.5), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onView(0.8, 0.5));
    const QString strokes = strokesText(item->params(), layer);
    ASSERT_FALSE(strokes.isEmpty()) << "no stroke in the layer's mask";

    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Layer index on the first line, strokes on the second. The reader insists on exactly two
    // lines, so the stroke text may not contain a line break.
    file.write(QString::number(layer).toUtf8() + '\n' + strokes.toUtf8());
    file.close();
    // With the brush already closed, the quit below would no longer test what this case is about.
    ASSERT_TRUE(brushPanel->isChecked()) << "the brush closed before the quit";
    EXPECT_TRUE(session.end()) << session.endFailure().toStdString();
}

// The second run finds the layer and its strokes on the photograph.
void findTheStrokes(const QString& record)
{
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const int layer = lines.at(0).toInt();
    const QString strokes = QString::fromUtf8(lines.at(1));

    XMPLibInitContainer xmp;
    CatalogWindowSession session;
    LumivaneWindow* window = startTheProgram(session);
    ASSERT_TRUE(window);
    // Nothing is imported in this run, so the one item has to come from what the first run stored.
    ASSERT_TRUE(waitFor([&] { return session.filledItems() == 1; }, 60000));
    MediaItemsModel* model = window->mediaItemsModel();
    const MediaItemPtr found = model->mediaItem(model->indexForFlatRow(0));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filePath().fileName(), QLatin1String(kPhoto));
    const auto item = std::dynamic_pointer_cast<ImageMediaItem>(found);
    ASSERT_TRUE(item);
    // Checks that the recorded index exists before the strokes are read from that layer.
    ASSERT_GT(item->params().layerCount(), layer);
    EXPECT_EQ(strokesText(item->params(), layer), strokes);
    EXPECT_TRUE(session.end()) << session.endFailure().toStdString();
}

// The sidecar written by the quit holds the stroke's points (the edit's
// text sits in it XML-escaped, the points list between quotes).
void expectTheSidecarHoldsTheStroke(const QString& photos, const QString& record)
{
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Takes what stands between the first and second double quote, so a="0.2,0.5" would give
    // 0.2,0.5. A missing second line gives an empty text.
    const QString points = QString::fromUtf8(file.readAll().split('\n').value(1)).section(QLatin1Char('"'), 1, 1);
    // The press fell at a fifth of the picture's width, to within the view's whole pixels.
    bool isNumber = false;
    // This also guards the search below: an empty points text is not a number and stops the test
    // here, whereas contains() would find an empty text in any sidecar.
    const double firstX = points.section(QLatin1Char(','), 0, 0).toDouble(&isNumber);
    ASSERT_TRUE(isNumber && std::abs(firstX - 0.2) < 0.01) << points.toStdString();
    QFile sidecar(photos + QStringLiteral("/Lumivane Software/Lumivane X7/") + QLatin1String(kPhoto)
                  + QStringLiteral(".lumivanex7"));
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly)) << sidecar.fileName().toStdString();
    const QString text = QString::fromUtf8(sidecar.readAll()).replace(QLatin1String("&quot;"), QLatin1String("\""));
    EXPECT_TRUE(text.contains(points)) << "the sidecar lacks the stroke";
}

TEST(LumivaneWindowNextRun, StrokesBrushedJustBeforeAQuitWithTheBrushOpenComeBackInTheNextProcess)
{
    // A failed assertion in a step's helper only leaves that helper, so each step returns straight
    // away and can't fall through to the parent's part.
    const QByteArray step = qgetenv("LV_NEXT_RUN_STEP");
    const QString folder = qEnvironmentVariable("LV_NEXT_RUN_PHOTOS");
    if (step == "brush")
        return brushAndQuit(folder, recordFile(folder));
    if (step == "find")
        return findTheStrokes(recordFile(folder));

    // Removed when the test ends, so both steps work on the same home and nothing stays for later
    // tests.
    QTemporaryDir home(TestGraphicsApplication::testHome() + QStringLiteral("/next-run-XXXXXX"));
    const QString photos = home.filePath(QStringLiteral("Pictures/Brushed"));
    ASSERT_TRUE(QDir().mkpath(photos));
    // QProcess::execute gives a negative value when the program can't be started, so a machine
    // without the convert tool fails here too.
    ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "gradient:#d0b080-#405070",
                                             QDir(photos).filePath(QLatin1String(kPhoto)) }),
              0);
    // The order matters: the find step reads what the brush step left, and a failed brush step
    // ends the test before it.
    for (const char* run : { "brush", "find" }) {
        SCOPED_TRACE(run);
        // The name passed here must match the suite and name of this TEST; rename them together.
        ASSERT_TRUE(nextRunStepPasses(home.path(), photos, run,
                                      QStringLiteral("LumivaneWindowNextRun."
                                                     "StrokesBrushedJustBeforeAQuitWithTheBrushOpenComeBackInTheNextProcess"),
                                      240000));
        // Looked at between the two runs, so the sidecar is the one left by the first quit and
        // can't have been written by the second process.
        if (qstrcmp(run, "brush") == 0)
            expectTheSidecarHoldsTheStroke(photos, recordFile(photos));
    }
}

} // namespace
