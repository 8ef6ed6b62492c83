#include "AdjustablePrintPreviewWidget.h"
#include "ConsoleLines.h"
#include "CustomSlider.h"
#include "Analytics.h"
#include "DoubleSliderControl.h"
#include "FakeRenderManager.h"
#include "HiDpiPixmap.h"
#include "IntSliderControl.h"
#include "OtherUsersLinks.h"
#include "PicklistWidget.h"
#include "PrintDialog.h"
#include "PrintManager.h"
#include "PrintPreset.h"
#include "PrintPresetManager.h"
#include "SliderEditBox.h"
#include "RecordingOpener.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "WatermarkPreset.h"
#include "WatermarkPresetManager.h"
#include "WaitFor.h"
#include "WhenModal.h"

#include <QAction>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPainter>
#include <QImage>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QScreen>
#include <QWindow>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QScrollArea>
#include <QGridLayout>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Colour
{
    const char* name;
    QRgb rgb;
};

// Flat colours far apart, so that a JPEG round trip cannot blur one into
// another.
const Colour kColours[] = {
    { "red", qRgb(220, 30, 30) },
    { "green", qRgb(30, 200, 40) },
    { "blue", qRgb(30, 40, 210) },
    { "yellow", qRgb(230, 220, 30) },
};

bool haveTool(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The images of a run: JPEGs written by ImageMagick, and their items.
class PrintRun
{
public:
    explicit PrintRun(int count, const QSize& size = QSize(300, 200))
    {
        for (int i = 0; i < count; ++i) {
            const QString file = folder.filePath(QStringLiteral("%1.jpg").arg(kColours[i % 4].name));
            const QColor colour(kColours[i % 4].rgb);
            EXPECT_TRUE(run(QStringLiteral("convert"),
                            { QStringLiteral("-size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                              QStringLiteral("xc:") + colour.name(), QStringLiteral("-quality"), QStringLiteral("95"),
                              file }));
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, size);
            item->setLoaded(true);
            items.append(item);
            files.insert(item->id(), file);
        }
    }

    // Answers every render the cache got so far with the item's file, read
    // back and scaled to the requested size.
    int answerAll(FakeRenderManager& manager)
    {
        int answered = 0;
        while (!manager.requests.isEmpty()) {
            const FakeRenderManager::Request request = manager.requests.takeFirst();
            QImage image(files.value(request.item->id()));
            EXPECT_FALSE(image.isNull());
            image = image.scaled(request.request.targetSize, Qt::IgnoreAspectRatio).convertToFormat(QImage::Format_RGB32);
            manager.succeed(request.id, QVariant::fromValue(image));
            ++answered;
        }
        return answered;
    }

    // Renders every stage of every image.
    void renderAll(FakeRenderManager& manager, PrintDialog& dialog)
    {
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        // The dialog asks for each next stage from its event loop: on a loaded
        // machine that takes longer than a few rounds.
        QDeadlineTimer deadline(20000);
        while (bar->value() < bar->maximum() && !deadline.hasExpired()) {
            answerAll(manager);
            QTest::qWait(20);
        }
        ASSERT_EQ(bar->value(), bar->maximum());
    }

    QTemporaryDir folder;
    QList<ImageMediaItemPtr> items;
    QHash<QUuid, QString> files;
};

// Closes the next message box, counting it.
void whenModalBox(int& count)
{
    whenModal<QMessageBox>([&count](QMessageBox* box) {
        ++count;
        box->accept();
    });
}

void clearSettings()
{
    QSettings settings;
    settings.remove(QStringLiteral("PrintDialog"));
}

int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Typed into a slider's edit box and confirmed with Return.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

TEST(PrintDialogRequests, StageSizesAndFillCrops)
{
    const QSize screen(300, 400);
    const QSize printer(900, 1200);
    // Stage 1: diagonal 500 scaled to 141.421: 300 / 3.5355 = 84.85 -> 85, 113.1 -> 113
    const auto thumb = PrintDialog::cellRequest(1, QSize(3000, 2000), false, PrintDialog::Fit, 0, screen, printer);
    EXPECT_EQ(thumb.targetSize, QSize(85, 113));
    EXPECT_TRUE(thumb.wholeImage);
    EXPECT_EQ(PrintDialog::cellRequest(2, QSize(3000, 2000), true, PrintDialog::Fit, 0, screen, printer).targetSize,
              QSize(400, 300));
    EXPECT_EQ(PrintDialog::cellRequest(3, QSize(3000, 2000), false, PrintDialog::Fit, 0, screen, printer).targetSize,
              printer);

    // Fill, landscape image in a portrait cell: m = min(3000/900, 2000/1200)
    // = 1.667, cover (1800, 1200); the 900 wide crop starts at 450.
    const auto centred = PrintDialog::cellRequest(3, QSize(3000, 2000), false, PrintDialog::Fill, 0, screen, printer);
    EXPECT_FALSE(centred.wholeImage);
    EXPECT_EQ(centred.sourceArea, QRect(0, 0, 1800, 1200));
    EXPECT_EQ(centred.targetArea, QRect(450, 0, 900, 1200));
    EXPECT_EQ(PrintDialog::cellRequest(3, QSize(3000, 2000), false, PrintDialog::Fill, 0.004, screen, printer).targetArea,
              QRect(450, 0, 900, 1200));
    EXPECT_EQ(PrintDialog::cellRequest(3, QSize(3000, 2000), false, PrintDialog::Fill, 1.0, screen, printer).targetArea,
              QRect(900, 0, 900, 1200));
    EXPECT_EQ(PrintDialog::cellRequest(3, QSize(3000, 2000), false, PrintDialog::Fill, -1.0, screen, printer).targetArea,
              QRect(0, 0, 900, 1200));
    const auto whole = PrintDialog::cellRequest(3, QSize(3000, 2000), false, PrintDialog::Fill, 2.0, screen, printer);
    EXPECT_TRUE(whole.wholeImage);
    EXPECT_EQ(whole.targetSize, QSize(1800, 1200));
    // The cell's own aspect: the whole image, as Fit.
    EXPECT_TRUE(PrintDialog::cellRequest(3, QSize(1800, 2400), false, PrintDialog::Fill, 0.5, screen, printer).wholeImage);
    // An image smaller than the cell reports its scale.
    EXPECT_NEAR(PrintDialog::cellRequest(3, QSize(600, 300), false, PrintDialog::Fill, 0, screen, printer).scale,
                0.25, 1e-9);
}

TEST(PrintDialogRequests, PreparationCropsSmallImagesAndNeverReducesThePrinterImage)
{
    QImage small(200, 100, QImage::Format_RGB32);
    small.fill(Qt::white);
    // Cropped to the square cell's aspect (100 x 100), then enlarged.
    const QImage filled = PrintDialog::prepareRender(small, 3, QSize(400, 400), false, 0.5, 0);
    EXPECT_EQ(filled.size(), QSize(400, 400));
    QImage large(2000, 1000, QImage::Format_RGB32);
    large.fill(Qt::white);
    EXPECT_EQ(PrintDialog::prepareRender(large, 3, QSize(400, 400), false, 0, 0).size(), QSize(2000, 1000));
    EXPECT_EQ(PrintDialog::prepareRender(large, 2, QSize(400, 400), false, 0, 0).size(), QSize(400, 200));
    EXPECT_EQ(PrintDialog::prepareRender(large, 2, QSize(400, 400), true, 0, 0).size(), QSize(200, 400));
}

TEST(AdjustablePrintPreview, QtsPreviewKeepsItsPagesInOneGraphicsView)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(72);
    AdjustablePrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [](QPrinter* p) {
        QPainter painter(p);
        p->newPage();
    });
    preview.resize(400, 500);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    ASSERT_NE(preview.pageView(), nullptr);
    // Two pages, in reading order, after the tracker's 50 ms.
    QTRY_COMPARE(preview.pages().size(), 2);
    EXPECT_LT(preview.pages().at(0)->pos().y(), preview.pages().at(1)->pos().y());
}

// An update the dialog asks for makes Qt's page items anew at once: the
// widget's page list follows at once, so a drag that starts right after it
// never reaches a page that is gone.
TEST(AdjustablePrintPreview, AnUpdateItAsksForWatchesTheNewPagesAtOnce)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(72);
    AdjustablePrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [](QPrinter* p) {
        QPainter painter(p);
        p->newPage();
    });
    preview.resize(400, 500);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QTRY_COMPARE(preview.pages().size(), 2);
    preview.updatePreviewRequested();
    const QList<QGraphicsItem*> live = preview.pageView()->scene()->items();
    ASSERT_EQ(preview.pages().size(), 2);
    for (QGraphicsItem* page : preview.pages())
        EXPECT_TRUE(live.contains(page));
}

TEST(AdjustablePrintPreview, AHeldPressDragsAndAShortOneDoesNot)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(72);
    AdjustablePrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [](QPrinter* p) { QPainter painter(p); });
    preview.resize(400, 500);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QTRY_COMPARE(preview.pages().size(), 1);
    QGraphicsView* view = preview.pageView();
    QGraphicsItem* page = preview.pages().first();
    const QPoint onPage = view->mapFromScene(page->sceneBoundingRect().center());
    QSignalSpy started(&preview, &AdjustablePrintPreviewWidget::dragStarted);
    QSignalSpy moved(&preview, &AdjustablePrintPreviewWidget::dragMoved);
    QSignalSpy ended(&preview, &AdjustablePrintPreviewWidget::dragEnded);

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, onPage);
    QTest::qWait(50);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onPage);
    QTest::qWait(300);
    EXPECT_EQ(started.count(), 0);

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, onPage);
    QTest::qWait(AdjustablePrintPreviewWidget::DragHoldMs + 80);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().at(0).toInt(), 1);
    // An update asked for during the drag waits for its end.
    QSignalSpy painted(&preview, &QPrintPreviewWidget::paintRequested);
    preview.updatePreviewRequested();
    EXPECT_EQ(painted.count(), 0);
    QMouseEvent move(QEvent::MouseMove, onPage + QPoint(20, 0), view->viewport()->mapToGlobal(onPage + QPoint(20, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_EQ(moved.count(), 1);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onPage + QPoint(20, 0));
    EXPECT_EQ(ended.count(), 1);
    QTRY_COMPARE(painted.count(), 1);
}

class PrintDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { clearSettings(); }
    void TearDown() override { clearSettings(); }
};

// A first dialog: the controls as they start, grouped under their section
// titles with the label tool tips, and the bottom row Close, the bar, Page
// Setup and Print, all flat, Print the default.
TEST_F(PrintDialogTest, ANewDialogStartsWithTheFirstLayoutAndItsRows)
{
    PrintRun images(2);
    FakeRenderManager manager;
    PrintDialog dialog(images.items, &manager, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto box = [&](const char* name) { return dialog.findChild<QCheckBox*>(QLatin1String(name)); };
    EXPECT_EQ(dialog.findChild<PicklistWidget*>(QStringLiteral("unitsPicklist"))->currentText(), QStringLiteral("Inches"));
    EXPECT_EQ(dialog.findChild<IntSliderControl*>(QStringLiteral("row"))->currentValue(), 1);
    EXPECT_EQ(dialog.findChild<IntSliderControl*>(QStringLiteral("column"))->currentValue(), 1);
    for (const char* name : { "rowSpacing", "columnSpacing" }) {
        auto* spacing = dialog.findChild<DoubleSliderControl*>(QLatin1String(name));
        ASSERT_NE(spacing, nullptr) << name;
        EXPECT_FALSE(spacing->isEnabled()) << name;
        EXPECT_EQ(spacing->currentValue(), 0.0) << name;
    }
    EXPECT_EQ(dialog.findChild<PicklistWidget*>(QStringLiteral("zoomPicklist"))->currentText(), QStringLiteral("Fit"));
    EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("fillAdjusterControls"))->isVisible());
    EXPECT_TRUE(box("matchOrientationCheckBox")->isChecked());
    EXPECT_FALSE(box("repeatPerPageCheckBox")->isChecked());
    EXPECT_FALSE(box("keepSquareCheckBox")->isChecked());
    EXPECT_FALSE(box("printSharpeningCheckBox")->isChecked());
    EXPECT_FALSE(dialog.findChild<PicklistWidget*>(QStringLiteral("printSharpeningAmountPicklist"))->isEnabled());
    EXPECT_EQ(dialog.findChild<Picklist*>(QStringLiteral("watermarkPicklist"))->text(),
              QStringLiteral("No Watermark"));

    // Section titles and labels, top to bottom, with some of their tips.
    QStringList texts;
    QHash<QString, QString> tips;
    auto* grid = qobject_cast<QGridLayout*>(dialog.findChild<QWidget*>(QStringLiteral("controlsHolder"))->layout());
    ASSERT_NE(grid, nullptr);
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem* item = grid->itemAtPosition(row, 0);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        if (!label && item && item->widget())
            label = item->widget()->findChild<QLabel*>();
        if (label && !label->text().isEmpty()) {
            texts << label->text();
            tips.insert(label->text(), label->toolTip());
        }
    }
    EXPECT_EQ(texts, (QStringList{ "Units", "Margins", "Left", "Right", "Top", "Bottom", "Grid", "Rows", "Columns",
                                   "Grid Spacing", "Rows", "Columns", "Cell Size", "Height", "Width", "Cell Options",
                                   "Zoom", "PPI", "Watermark", "Amount", "Media Type", "Radius" }));
    EXPECT_EQ(tips.value("Left"), QStringLiteral("Empty space to leave at the Left edge of each page"));
    EXPECT_EQ(tips.value("Height"),
              QStringLiteral("The desired Height of each image (automatically adjusts other settings)"));
    EXPECT_EQ(tips.value("PPI"), QStringLiteral("The resolution setting of your printer (dots per inch)"));
    EXPECT_EQ(dialog.findChild<QToolButton*>(QStringLiteral("marginResetButton"))->text(), QStringLiteral("Reset"));

    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    auto* setup = dialog.findChild<QPushButton*>(QStringLiteral("pageSetupButton"));
    auto* print = dialog.findChild<QPushButton*>(QStringLiteral("printButton"));
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_LT(close->x(), bar->x());
    EXPECT_LT(bar->x(), setup->x());
    EXPECT_LT(setup->x(), print->x());
    for (QPushButton* button : { close, setup, print })
        EXPECT_TRUE(button->isFlat()) << button->text().toStdString();
    EXPECT_TRUE(print->isDefault());
    EXPECT_FALSE(close->isDefault());
    EXPECT_EQ(dialog.findChild<QScrollArea*>(QStringLiteral("scrollArea"))->width(), 420);
    UiGrab::of(dialog, "first-layout");
}

TEST_F(PrintDialogTest, StagesClimbAndTheBarFillsWithThem)
{
    PrintRun images(2);
    FakeRenderManager manager;
    PrintDialog dialog(images.items, &manager, false);
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    // Two images: three stages each.
    EXPECT_EQ(bar->maximum(), 6);
    ASSERT_EQ(manager.requests.size(), 2);
    EXPECT_EQ(manager.requests.at(0).request.kind, int(MediaCacheRequest::BatchThumbnail));
    images.answerAll(manager);
    QTRY_COMPARE(bar->value(), 2);
    ASSERT_EQ(manager.requests.size(), 2);
    EXPECT_EQ(manager.requests.at(0).request.kind, int(MediaCacheRequest::FullResPreview));
    images.answerAll(manager);
    QTRY_COMPARE(bar->value(), 4);
    ASSERT_EQ(manager.requests.size(), 2);
    EXPECT_EQ(manager.requests.at(0).request.kind, int(MediaCacheRequest::FinalRendering));
    // Match Orientation is on at first: the wide image turns into the tall cell.
    ASSERT_TRUE(dialog.printItems().at(0).rotated);
    EXPECT_EQ(manager.requests.at(0).request.targetSize, dialog.geometry().cellSize().transposed());
    images.answerAll(manager);
    QTRY_COMPARE(bar->value(), 6);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(dialog.printItems().at(0).renderStage, 4);
}

TEST_F(PrintDialogTest, AFailedRenderWarnsOnceAndDropsTheWaitingPrint)
{
    PrintRun images(2);
    FakeRenderManager manager;
    PrintDialog dialog(images.items, &manager, false);
    int revealed = 0;
    dialog.setRevealer([&](const QString&) { ++revealed; });
    images.answerAll(manager);
    QTRY_COMPARE(manager.requests.size(), 2);
    images.answerAll(manager);
    QTRY_COMPARE(manager.requests.size(), 2);
    const QString pdf = images.folder.filePath(QStringLiteral("out"));
    dialog.printToPdf(pdf);
    EXPECT_TRUE(dialog.isPrintPending());
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("printButton"))->text(), QStringLiteral("Cancel"));
    ASSERT_EQ(manager.requests.size(), 2);
    const FakeRenderManager::Request failed = manager.requests.takeFirst();
    manager.fail(failed.id);
    int warnings = 0;
    whenModalBox(warnings);
    images.answerAll(manager);
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QTRY_COMPARE(bar->value(), bar->maximum());
    QTRY_COMPARE(warnings, 1);
    EXPECT_FALSE(dialog.isPrintPending());
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".pdf")));
    EXPECT_EQ(revealed, 0);
    // The failed cell holds the corrupt-image picture at the cell's size.
    int failedImage = -1;
    for (int i = 0; i < images.items.size(); ++i) {
        if (images.items.at(i)->id() == failed.item->id())
            failedImage = i;
    }
    ASSERT_GE(failedImage, 0);
    const QPixmap corrupt = loadHiDpiPixmap(QStringLiteral("res:corrupt.png"));
    ASSERT_FALSE(corrupt.isNull());
    const QPixmap placed = dialog.printItems().at(failedImage).printPixmaps.value(0.0);
    EXPECT_EQ(placed.toImage(),
              corrupt.scaled(dialog.geometry().cellSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage());
    // A second Print prints at once, with the placeholder, and is recorded.
    Analytics::create();
    QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
    dialog.printToPdf(pdf);
    EXPECT_TRUE(QFile::exists(pdf + QStringLiteral(".pdf")));
    EXPECT_EQ(revealed, 1);
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events.first().at(0).toString(), QStringLiteral("Print"));
    EXPECT_EQ(events.first().at(1).toString(), QStringLiteral("Sent to Printer"));
    Analytics::destroyInstance();
}

// A PDF goes where the user chose only without another user's link in a
// folder others may write in, at its name or on the way: the refusal is
// told and nothing is written through the link.
TEST_F(PrintDialogTest, APdfIsNeverSavedThroughAnotherUsersLink)
{
    if (!OtherUsersLinks::canPlayAnotherUser())
        GTEST_SKIP() << OtherUsersLinks::skipReason();
    struct Case
    {
        const char* name;
        const char* link;    // planted in the shared folder
        const char* target;  // what it leads to
        const char* pdf;     // the file chosen
    } const cases[] = {
        {"a link at the name", "shared/out.pdf", "private/victim.pdf", "shared/out.pdf"},
        {"a link on the way", "shared/folder", "private", "shared/folder/victim.pdf"},
    };
    PrintRun images(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir top;
        const QDir dir(top.path());
        ASSERT_TRUE(dir.mkpath(QStringLiteral("shared")) && dir.mkpath(QStringLiteral("private")));
        ASSERT_TRUE(OtherUsersLinks::share(dir.filePath(QStringLiteral("shared"))));
        const QString victim = dir.filePath(QStringLiteral("private/victim.pdf"));
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("victim's");
        }
        const QString link = dir.filePath(QString::fromLatin1(c.link));
        ASSERT_TRUE(OtherUsersLinks::plant(link, dir.filePath(QString::fromLatin1(c.target))));
        FakeRenderManager manager;
        PrintDialog dialog(images.items, &manager, false);
        int revealed = 0;
        dialog.setRevealer([&](const QString&) { ++revealed; });
        QString told;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            told = box->text();
            box->accept();
        });
        dialog.printToPdf(dir.filePath(QString::fromLatin1(c.pdf)));
        EXPECT_TRUE(waitFor([&] {
            images.answerAll(manager);
            return !told.isEmpty();
        }, 30000));
        EXPECT_TRUE(told.contains(link)) << told.toStdString();
        EXPECT_EQ(revealed, 0);
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("victim's"));
    }
}

// Saving a PDF names the file in a box; the file manager is started only
// from its button, and what is started is reported.
TEST_F(PrintDialogTest, ASavedPdfIsShownInTheFileManagerOnlyWhenTheUserAsks)
{
    // The desktop's opener, found first on PATH, notes what it was given;
    // without a session bus the file manager is reached through it.
    RecordingOpener opener;
    ASSERT_TRUE(opener.ready());
    const QString given = opener.givenFile();
    const QStringList& started = RecordingOpener::started();

    PrintRun images(1);
    for (const bool show : { false, true }) {
        SCOPED_TRACE(show ? "Show in File Manager" : "Close");
        FakeRenderManager manager;
        PrintDialog dialog(images.items, &manager, false);
        QString told;
        whenModal<QMessageBox>([&](QMessageBox* box) {
            told = box->text();
            if (!show)
                UiGrab::of(*box, QStringLiteral("pdf-saved"));
            for (QAbstractButton* button : box->buttons())
                if (button->text() == (show ? QStringLiteral("Show in File Manager") : QStringLiteral("Close"))) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            box->reject();
        });
        const QString pdf = images.folder.filePath(show ? QStringLiteral("shown.pdf") : QStringLiteral("kept.pdf"));
        // Saved as soon as the renders are in.
        dialog.printToPdf(pdf);
        EXPECT_TRUE(waitFor([&] {
            images.answerAll(manager);
            return !told.isEmpty();
        }, 30000));
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(told.contains(pdf)) << told.toStdString();
        if (!show) {
            QTest::qWait(200);
            EXPECT_TRUE(started.isEmpty()) << started.join('\n').toStdString();
            EXPECT_FALSE(QFile::exists(given));
            continue;
        }
        EXPECT_TRUE(waitFor([&] { return QFile::exists(given); }, 30000));
        ASSERT_FALSE(started.isEmpty());
        EXPECT_TRUE(started.last().startsWith(QStringLiteral("Started: "))) << started.last().toStdString();
        EXPECT_TRUE(started.last().contains(images.folder.path())) << started.last().toStdString();
    }
}

TEST_F(PrintDialogTest, FourImagesTwoByTwoLandInTheirCellsOfThePdf)
{
    if (!haveTool(QStringLiteral("pdftoppm")) || !haveTool(QStringLiteral("pdfinfo")))
        GTEST_FAIL() << "pdftoppm and pdfinfo (poppler-utils, scripts/install-deps) are needed";
    PrintRun images(4);
    FakeRenderManager manager;
    QRectF cells[4];
    QSize sheet;
    {
        PrintDialog dialog(images.items, &manager, false);
        dialog.setRevealer([](const QString&) {});
        auto* dpi = dialog.findChild<PicklistWidget*>(QStringLiteral("dpiPicklist"));
        dpi->editCurrentIndex(dpi->findData(150));
        dialog.findChild<IntSliderControl*>(QStringLiteral("row"))->setValueQuietly(2);
        dialog.findChild<IntSliderControl*>(QStringLiteral("column"))->setValueQuietly(2);
        EXPECT_EQ(dialog.pageCount(), 1);
        // The first show asks for the renders of the grid, for its screen.
        dialog.resize(900, 700);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        images.renderAll(manager, dialog);
        // The preview shows the four images too.
        QTest::qWait(100);
        const UiGrab grab = UiGrab::of(dialog, QStringLiteral("preview"));
        for (const Colour& colour : kColours) {
            int found = 0;
            for (int y = 0; y < grab.size().height(); y += 2) {
                for (int x = 0; x < grab.size().width(); x += 2)
                    found += colourDistance(grab.image().pixel(x, y), colour.rgb) < 40;
            }
            EXPECT_GT(found, 100) << colour.name;
        }
        for (int i = 0; i < 4; ++i)
            cells[i] = dialog.geometry().cellRect(i);
        sheet = dialog.printer().pageLayout().fullRectPixels(150).size();
        dialog.printToPdf(images.folder.filePath(QStringLiteral("grid.PDF")));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const QString pdf = images.folder.filePath(QStringLiteral("grid.PDF"));
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf });
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromLatin1(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // Rasterised at the printing resolution, so cells keep their pixels.
    const QString prefix = images.folder.filePath(QStringLiteral("page"));
    ASSERT_TRUE(run(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                                   pdf, prefix }));
    const QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    // The sheet at 150 dpi.
    EXPECT_NEAR(page.width(), sheet.width(), 1);
    EXPECT_NEAR(page.height(), sheet.height(), 1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kColours[i].name);
        // The 3:2 image is fitted into its portrait cell, centred.
        const QPoint centre = cells[i].center().toPoint();
        EXPECT_LT(colourDistance(page.pixel(centre), kColours[i].rgb), 40);
        for (int j = 0; j < 4; ++j) {
            if (j != i) {
                EXPECT_GT(colourDistance(page.pixel(centre), kColours[j].rgb), 120);
            }
        }
    }
}

TEST_F(PrintDialogTest, TheLayoutComesBackOnTheNextOpenAndBadStoredValuesAreBounded)
{
    PrintRun images(2);
    FakeRenderManager manager;
    {
        PrintDialog dialog(images.items, &manager, false);
        dialog.findChild<IntSliderControl*>(QStringLiteral("row"))->setValueQuietly(3);
        dialog.findChild<IntSliderControl*>(QStringLiteral("column"))->setValueQuietly(2);
        dialog.findChild<QCheckBox*>(QStringLiteral("repeatPerPageCheckBox"))->setChecked(true);
    }
    {
        PrintDialog dialog(images.items, &manager, false);
        EXPECT_EQ(dialog.lengths().rows(), 3);
        EXPECT_EQ(dialog.lengths().columns(), 2);
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("repeatPerPageCheckBox"))->isChecked());
        // Two images, six cells each.
        EXPECT_EQ(dialog.cropAdjustments().values().size(), 12);
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("PrintDialog"));
    settings.setValue(QStringLiteral("PrintSettings"),
                      QByteArray("{\"rows\":40,\"columns\":-2,\"marginLeft\":900,\"marginTop\":-5}"));
    settings.sync();
    PrintDialog dialog(images.items, &manager, false);
    EXPECT_GE(dialog.lengths().rows(), 1);
    EXPECT_LE(dialog.lengths().rows(), 10);
    EXPECT_GE(dialog.lengths().columns(), 1);
    EXPECT_LE(dialog.lengths().columns(), 10);
    EXPECT_LE(dialog.lengths().margin(PrintLayoutLengths::Left), dialog.lengths().page().width());
    EXPECT_GE(dialog.lengths().margin(PrintLayoutLengths::Top), 0.0);
}

TEST_F(PrintDialogTest, PrintRunsTheDialogOverTheSelectionWithPrecachingPaused)
{
    PrintRun images(3);
    FakeRenderManager manager;
    QList<ImageMediaItemPtr> selected;
    QList<bool> pauses;
    PrintManager printing([&] { return selected; }, &manager, [&](bool paused) { pauses << paused; });
    EXPECT_EQ(printing.printAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_FALSE(printing.printAction()->isEnabled());
    int shown = 0;
    int items = 0;
    printing.setDialogRunner([&](QDialog& dialog) {
        ++shown;
        items = static_cast<PrintDialog&>(dialog).printItems().size();
        EXPECT_EQ(pauses, QList<bool>{ true });
    });
    // Nothing selected: nothing runs.
    printing.print();
    EXPECT_EQ(shown, 0);
    selected = images.items.mid(0, 2);
    printing.printAction()->setEnabled(true);
    printing.printAction()->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(items, 2);
    EXPECT_EQ(pauses, (QList<bool>{ true, false }));
}

TEST(PrintDialogCrops, HalfTheExcessMovesTheCropByOne)
{
    const QPointF start(100, 100);
    // Overflowing sideways by 400 px: 200 px to the right lowers it by 1.
    EXPECT_DOUBLE_EQ(PrintDialog::liveAdjustment(0, start, QPointF(300, 100), QSizeF(400, 0), false), -1.0);
    EXPECT_DOUBLE_EQ(PrintDialog::liveAdjustment(0, start, QPointF(0, 100), QSizeF(400, 0), false), 0.5);
    // Vertically, and turned the other way for a rotated image.
    EXPECT_DOUBLE_EQ(PrintDialog::liveAdjustment(0.25, start, QPointF(100, 150), QSizeF(0, 200), false), -0.25);
    EXPECT_DOUBLE_EQ(PrintDialog::liveAdjustment(0.25, start, QPointF(100, 150), QSizeF(0, 200), true), 0.75);
    // Bounded, and unmoved without an excess.
    EXPECT_DOUBLE_EQ(PrintDialog::liveAdjustment(0, start, QPointF(5000, 100), QSizeF(400, 0), false), -1.0);
    EXPECT_DOUBLE_EQ(PrintDialog::liveAdjustment(0.3, start, QPointF(900, 900), QSizeF(0, 0), false), 0.3);
}

namespace {

// The dialog shown with its preview's pages in place, Zoom set, the
// printer at 150 dpi (small renders) and every render answered.
void showRendered(PrintDialog& dialog, PrintRun& images, FakeRenderManager& manager, PrintDialog::Zoom zoom)
{
    dialog.setRevealer([](const QString&) {});
    dialog.resize(900, 700);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* dpi = dialog.findChild<PicklistWidget*>(QStringLiteral("dpiPicklist"));
    dpi->editCurrentIndex(dpi->findData(150));
    auto* picklist = dialog.findChild<PicklistWidget*>(QStringLiteral("zoomPicklist"));
    picklist->editCurrentIndex(picklist->findData(zoom));
    images.renderAll(manager, dialog);
    QTRY_COMPARE(dialog.previewWidget()->pages().size(), dialog.pageCount());
}

// Where a position on a page (printer pixels) is in the preview's view.
QPoint onScreen(PrintDialog& dialog, int page, const QPointF& pos)
{
    AdjustablePrintPreviewWidget* preview = dialog.previewWidget();
    return preview->pageView()->mapFromScene(preview->pages().at(page - 1)->mapToScene(pos));
}

void moveMouse(QWidget* viewport, const QPoint& at, Qt::MouseButtons held)
{
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

// Press, hold past the drag delay, move and release, as the user drags.
void dragInView(PrintDialog& dialog, int page, const QPointF& from, const QPointF& to)
{
    // The pages a preview update made anew are watched after a moment.
    QTest::qWait(AdjustablePrintPreviewWidget::TrackerDelayMs * 3);
    QWidget* viewport = dialog.previewWidget()->pageView()->viewport();
    const QPoint start = onScreen(dialog, page, from);
    const QPoint end = onScreen(dialog, page, to);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::qWait(AdjustablePrintPreviewWidget::DragHoldMs + 80);
    ASSERT_TRUE(dialog.previewWidget()->isDragging());
    moveMouse(viewport, (start + end) / 2, Qt::LeftButton);
    moveMouse(viewport, end, Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
}

} // namespace

// The hand shows over an image in both zoom modes, and not over the empty
// cell after the last image nor off the page.
TEST_F(PrintDialogTest, TheHandShowsOverAnImageInFitAndFill)
{
    for (PrintDialog::Zoom zoom : { PrintDialog::Fit, PrintDialog::Fill }) {
        SCOPED_TRACE(zoom == PrintDialog::Fit ? "Fit" : "Fill");
        PrintRun images(3, QSize(600, 200));
        FakeRenderManager manager;
        PrintDialog dialog(images.items, &manager, false);
        dialog.findChild<IntSliderControl*>(QStringLiteral("row"))->setValueQuietly(2);
        dialog.findChild<IntSliderControl*>(QStringLiteral("column"))->setValueQuietly(2);
        showRendered(dialog, images, manager, zoom);
        AdjustablePrintPreviewWidget* preview = dialog.previewWidget();
        QWidget* viewport = preview->pageView()->viewport();
        const auto handShown = [&] {
            return preview->testAttribute(Qt::WA_SetCursor) && preview->cursor().shape() == Qt::OpenHandCursor;
        };
        moveMouse(viewport, onScreen(dialog, 1, dialog.geometry().cellRect(2).center()), Qt::NoButton);
        EXPECT_TRUE(handShown());
        moveMouse(viewport, onScreen(dialog, 1, dialog.geometry().cellRect(3).center()), Qt::NoButton);
        EXPECT_FALSE(preview->testAttribute(Qt::WA_SetCursor));
        moveMouse(viewport, onScreen(dialog, 1, dialog.geometry().cellRect(0).center()), Qt::NoButton);
        EXPECT_TRUE(handShown());
        moveMouse(viewport, QPoint(2, 2), Qt::NoButton);
        EXPECT_FALSE(preview->testAttribute(Qt::WA_SetCursor));
    }
}

// A drag in the filled preview moves that cell's crop and renders that cell
// alone again, stage 2 then 3; the other image keeps its renders. A second
// drag before the first is in takes its render back. A double-click
// recentres the image.
TEST_F(PrintDialogTest, ADraggedCellAloneRendersAgainAndADoubleClickCentresIt)
{
    PrintRun images(2, QSize(600, 200));
    FakeRenderManager manager;
    PrintDialog dialog(images.items, &manager, false);
    // Unturned, the wide image overflows its tall cell sideways.
    dialog.findChild<QCheckBox*>(QStringLiteral("matchOrientationCheckBox"))->setChecked(false);
    showRendered(dialog, images, manager, PrintDialog::Fill);
    ASSERT_TRUE(dialog.printItems().at(0).previewPixmaps.contains(PrintDialog::WholeImage));
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    const QPointF centre = dialog.geometry().cellRect(0).center();
    const double cellWidth = dialog.geometry().cellRect(0).width();
    const QHash<double, QPixmap> secondPixmaps = dialog.printItems().at(1).printPixmaps;
    manager.cancelled.clear();

    dragInView(dialog, 1, centre, centre - QPointF(cellWidth / 8, 0));
    // A wide image in a tall cell: dragged left, the crop moves right.
    const double moved = dialog.cropAdjustments().value(0);
    EXPECT_GT(moved, 0.0);
    EXPECT_LE(moved, 1.0);
    EXPECT_EQ(dialog.cropAdjustments().value(1), 0.0);
    ASSERT_EQ(manager.requests.size(), 1);
    EXPECT_EQ(manager.requests.first().item->id(), images.items.at(0)->id());
    EXPECT_EQ(manager.requests.first().request.kind, int(MediaCacheRequest::FullResPreview));
    EXPECT_TRUE(manager.cancelled.isEmpty());
    EXPECT_EQ(dialog.printItems().at(0).renderStage, 4);
    EXPECT_EQ(dialog.printItems().at(1).renderStage, 4);
    EXPECT_EQ(bar->value(), bar->maximum() - 1);
    EXPECT_FALSE(bar->isHidden());

    // Dragged again before its render is in: that render is taken back.
    const int first = manager.requests.first().id;
    dragInView(dialog, 1, centre, centre - QPointF(cellWidth / 4, 0));
    const double further = dialog.cropAdjustments().value(0);
    EXPECT_GT(further, moved);
    EXPECT_EQ(manager.cancelled, QList<int>{ first });
    manager.requests.removeFirst();
    ASSERT_EQ(manager.requests.size(), 1);

    images.answerAll(manager);
    QTRY_COMPARE(manager.requests.size(), 1);
    EXPECT_EQ(manager.requests.first().request.kind, int(MediaCacheRequest::FinalRendering));
    EXPECT_EQ(manager.requests.first().item->id(), images.items.at(0)->id());
    EXPECT_EQ(bar->value(), bar->maximum() - 1);
    images.answerAll(manager);
    QTRY_COMPARE(bar->value(), bar->maximum());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(manager.requests.isEmpty());
    EXPECT_TRUE(dialog.printItems().at(0).printPixmaps.contains(further));
    EXPECT_EQ(dialog.printItems().at(1).printPixmaps.keys(), secondPixmaps.keys());
    UiGrab::of(dialog, "print-dragged-cell");

    QWidget* viewport = dialog.previewWidget()->pageView()->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onScreen(dialog, 1, centre));
    QTRY_COMPARE(dialog.cropAdjustments().value(0), 0.0);
}

namespace {

QStringList menuTexts(const QMenu* menu)
{
    QStringList out;
    for (QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

QAction* menuEntry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// The watermark menu lists the presets between No Watermark and the editor;
// a chosen one reaches every render, and one deleted in a cancelled editor
// falls back to none. Output sharpening reaches only the printer-sized
// renders, and only while it is on; the radius follows the paper.
TEST_F(PrintDialogTest, TheWatermarkAndOutputSharpeningReachTheRenders)
{
    PrintRun images(1);
    FakeRenderManager manager;
    WatermarkPresetManager watermarks;
    auto* signature = qobject_cast<WatermarkPreset*>(watermarks.createPreset(true));
    ASSERT_NE(signature, nullptr);
    signature->setPresetName(QStringLiteral("Signature"));
    WatermarkItemSettings text;
    text.text = QStringLiteral("(c) Ana");
    signature->setItems({ text });
    PrintDialog dialog(images.items, &manager, false);
    bool editorAccepts = false;
    dialog.setWatermarks(&watermarks, [&](const QList<ImageMediaItemPtr>& shown, QWidget*) {
        EXPECT_EQ(shown.size(), 1);
        watermarks.deletePreset(signature);
        return editorAccepts;
    });
    QMenu* menu = dialog.watermarkMenu();
    const QStringList entries = menuTexts(menu);
    ASSERT_GE(entries.size(), 5);
    EXPECT_EQ(entries.mid(0, 2), (QStringList{ "No Watermark", "-" }));
    EXPECT_TRUE(entries.contains(QStringLiteral("Signature")));
    EXPECT_EQ(entries.mid(entries.size() - 2), (QStringList{ "-", "Edit Watermarks..." }));
    EXPECT_TRUE(menuEntry(menu, QStringLiteral("No Watermark"))->isChecked());
    auto* picklist = dialog.findChild<Picklist*>(QStringLiteral("watermarkPicklist"));
    EXPECT_EQ(picklist->text(), QStringLiteral("No Watermark"));
    EXPECT_TRUE(dialog.renderParams(images.items.first()).watermarkItems().isEmpty());

    menuEntry(menu, QStringLiteral("Signature"))->trigger();
    EXPECT_EQ(dialog.selectedWatermark(), signature->uuid());
    EXPECT_EQ(picklist->text(), QStringLiteral("Signature"));
    ASSERT_EQ(dialog.renderParams(images.items.first()).watermarkItems().size(), 1);
    EXPECT_EQ(dialog.renderParams(images.items.first()).watermarkItems().first().text, QStringLiteral("(c) Ana"));

    // Deleted in the editor, which is then cancelled.
    menuEntry(menu, QStringLiteral("Edit Watermarks..."))->trigger();
    EXPECT_TRUE(dialog.selectedWatermark().isNull());
    EXPECT_EQ(picklist->text(), QStringLiteral("No Watermark"));
    EXPECT_TRUE(dialog.renderParams(images.items.first()).watermarkItems().isEmpty());

    // Sharpening.
    auto* sharpen = dialog.findChild<QCheckBox*>(QStringLiteral("printSharpeningCheckBox"));
    auto* amount = dialog.findChild<PicklistWidget*>(QStringLiteral("printSharpeningAmountPicklist"));
    auto* media = dialog.findChild<PicklistWidget*>(QStringLiteral("printSharpeningMediaTypePicklist"));
    auto* radius = dialog.findChild<DoubleSliderControl*>(QStringLiteral("printSharpeningRadius"));
    ASSERT_TRUE(sharpen && amount && media && radius);
    EXPECT_EQ(media->currentText(), QStringLiteral("Glossy"));
    EXPECT_DOUBLE_EQ(radius->currentValue(), 1.75);
    EXPECT_EQ(radius->maximum(), 30.0);
    EXPECT_FALSE(amount->isEnabled());
    amount->setCurrentIndex(amount->findData(3));
    EXPECT_EQ(dialog.renderParams(images.items.first()).outputSharpening().level, 0);
    dialog.show();
    QTest::mouseClick(sharpen, Qt::LeftButton, {}, QPoint(6, sharpen->height() / 2));
    EXPECT_TRUE(amount->isEnabled());
    // The preview's renders take the amount as the printer's do.
    EXPECT_EQ(dialog.renderParams(images.items.first()).outputSharpening().level, 3);
    // Matte proposes its radius; a typed radius makes the paper Custom,
    // which keeps it; Reset gives Glossy again.
    media->editCurrentIndex(media->findData(0));
    EXPECT_DOUBLE_EQ(radius->currentValue(), 3.25);
    typeInto(radius->editBox(), QStringLiteral("5"));
    EXPECT_EQ(media->currentText(), QStringLiteral("Custom"));
    // Picking Custom again, the entry already checked.
    media->menu()->actions().at(media->currentIndex())->trigger();
    EXPECT_DOUBLE_EQ(radius->currentValue(), 5.0);
    EXPECT_FLOAT_EQ(dialog.renderParams(images.items.first()).outputSharpening().radius, 5.0f);
    // A double-click on the slider is its reset.
    QWidget* radiusSlider = dialog.findChild<QWidget*>(QStringLiteral("printSharpeningRadiusSlider"));
    ASSERT_NE(radiusSlider, nullptr);
    QTest::mouseDClick(radiusSlider, Qt::LeftButton);
    EXPECT_EQ(media->currentText(), QStringLiteral("Glossy"));
    EXPECT_DOUBLE_EQ(radius->currentValue(), 1.75);
}

// Three images one to a page: the arrows under the preview step through
// them and stop at either end.
TEST_F(PrintDialogTest, TheArrowsStepThroughThePagesAndStopAtTheEnds)
{
    PrintRun images(3);
    FakeRenderManager manager;
    PrintDialog dialog(images.items, &manager, false);
    dialog.resize(900, 700);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.pageCount(), 3);
    auto* next = dialog.findChild<QToolButton*>(QStringLiteral("nextButton"));
    auto* previous = dialog.findChild<QToolButton*>(QStringLiteral("prevButton"));
    ASSERT_TRUE(next && previous);
    EXPECT_TRUE(waitFor([&] { return dialog.navigationText() == QStringLiteral("1 of 3"); }))
        << dialog.navigationText().toStdString();
    EXPECT_FALSE(previous->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog.navigationText(), QStringLiteral("2 of 3"));
    EXPECT_TRUE(previous->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog.navigationText(), QStringLiteral("3 of 3"));
    EXPECT_FALSE(next->isEnabled());
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(dialog.navigationText(), QStringLiteral("2 of 3"));
}

// A new dialog gives its preview the keyboard: the arrow keys turn the
// pages before anything was clicked.
TEST_F(PrintDialogTest, TheArrowKeysTurnThePagesOfANewDialogAtOnce)
{
    PrintRun images(3);
    FakeRenderManager manager;
    PrintDialog dialog(images.items, &manager, false);
    dialog.resize(900, 700);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(waitFor([&] { return dialog.navigationText() == QStringLiteral("1 of 3"); }));
    EXPECT_EQ(QApplication::focusWidget(), dialog.previewWidget()->pageView());
    // Through the window, as the keyboard sends it: to the focus widget.
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Right);
    EXPECT_EQ(dialog.navigationText(), QStringLiteral("2 of 3"));
}

// The arrow keys on the preview page like the arrows under it, and are
// taken at either end rather than scrolling the view; Fill drops the
// horizontal scroll bar that Fit allows.
TEST_F(PrintDialogTest, TheArrowKeysPageThePreviewAndFillDropsTheHorizontalBar)
{
    PrintRun images(3);
    FakeRenderManager manager;
    PrintDialog dialog(images.items, &manager, false);
    dialog.resize(900, 700);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QGraphicsView* view = dialog.previewWidget()->pageView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog.navigationText() == QStringLiteral("1 of 3"); }));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->viewport()->rect().topLeft() + QPoint(4, 4));
    view->setFocus();
    const int scrolled = view->horizontalScrollBar()->value();
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(dialog.navigationText(), QStringLiteral("1 of 3"));
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(dialog.navigationText(), QStringLiteral("2 of 3"));
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(dialog.navigationText(), QStringLiteral("3 of 3"));
    EXPECT_EQ(view->horizontalScrollBar()->value(), scrolled);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(dialog.navigationText(), QStringLiteral("2 of 3"));

    auto* fill = dialog.findChild<QToolButton*>(QStringLiteral("fillButton"));
    auto* fit = dialog.findChild<QToolButton*>(QStringLiteral("fitButton"));
    ASSERT_TRUE(fill && fit);
    QTest::mouseClick(fill, Qt::LeftButton);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QTest::mouseClick(fit, Qt::LeftButton);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// The Crop slider shows with Zoom "Fill" only, and moving it gives every
// image and every cell the same adjustment.
TEST_F(PrintDialogTest, TheCropSliderShowsWithFillAndSetsEveryCell)
{
    PrintRun images(2);
    FakeRenderManager manager;
    PrintDialog dialog(images.items, &manager, false);
    dialog.setRevealer([](const QString&) {});
    dialog.show();
    auto* controls = dialog.findChild<QWidget*>(QStringLiteral("fillAdjusterControls"));
    auto* filler = dialog.findChild<QWidget*>(QStringLiteral("fillAdjusterFiller"));
    ASSERT_TRUE(controls && filler && dialog.cropSlider());
    EXPECT_FALSE(controls->isVisible());
    EXPECT_TRUE(filler->isVisible());

    // One image per page on a 2 x 2 grid: eight cells.
    dialog.findChild<QCheckBox*>(QStringLiteral("repeatPerPageCheckBox"))->setChecked(true);
    dialog.findChild<IntSliderControl*>(QStringLiteral("row"))->setValueQuietly(2);
    dialog.findChild<IntSliderControl*>(QStringLiteral("column"))->setValueQuietly(2);
    ASSERT_EQ(dialog.cropAdjustments().values().size(), 8);

    auto* zoom = dialog.findChild<PicklistWidget*>(QStringLiteral("zoomPicklist"));
    zoom->editCurrentIndex(zoom->findData(PrintDialog::Fill));
    EXPECT_TRUE(controls->isVisible());
    EXPECT_FALSE(filler->isVisible());

    auto* edit = dialog.cropSlider()->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    typeInto(edit, QStringLiteral("0.5"));
    EXPECT_EQ(dialog.cropAdjustments().values(), QVector<double>(8, 0.5).toList());
    // Beyond the range, the slider stops at its end.
    typeInto(edit, QStringLiteral("7"));
    for (double value : dialog.cropAdjustments().values())
        EXPECT_LE(value, 1.0);

    zoom->setCurrentIndex(zoom->findData(PrintDialog::Fit));
    EXPECT_FALSE(controls->isVisible());
}

// The preset row sits above the layout controls; a saved preset captures the
// layout, choosing it brings the layout back, and a preset from a damaged
// store is bounded like stored settings. A second dialog leaves the first
// one's functions alone, and a closed dialog takes its own away.
TEST_F(PrintDialogTest, PrintPresetsCaptureAndRestoreTheLayout)
{
    PrintRun images(1);
    FakeRenderManager manager;
    PrintPresetManager presets;
    {
        PrintDialog dialog(images.items, &manager, false);
        dialog.setRevealer([](const QString&) {});
        auto* row = new QWidget;
        dialog.setPresets(&presets, row);
        EXPECT_EQ(dialog.presetRow(), row);
        EXPECT_EQ(row->objectName(), QStringLiteral("presetControls"));
        EXPECT_EQ(row->parentWidget(), dialog.findChild<QWidget*>(QStringLiteral("controlsHolder")));
        ASSERT_TRUE(presets.hasHandlers());

        auto* rows = dialog.findChild<IntSliderControl*>(QStringLiteral("row"));
        auto* columns = dialog.findChild<IntSliderControl*>(QStringLiteral("column"));
        rows->setValueQuietly(3);
        columns->setValueQuietly(2);
        presets.saveNew(presets.name(), QStringLiteral("Contact sheet"), QString(), QString());
        ASSERT_EQ(presets.presets().size(), 1);
        auto* saved = qobject_cast<PrintPreset*>(presets.presets().first());
        EXPECT_EQ(saved->settings().rows(), 3);
        EXPECT_EQ(saved->settings().columns(), 2);

        rows->setValueQuietly(1);
        columns->setValueQuietly(1);
        saved->action()->trigger();
        EXPECT_EQ(dialog.lengths().rows(), 3);
        EXPECT_EQ(dialog.lengths().columns(), 2);
        EXPECT_EQ(rows->currentValue(), 3);
        EXPECT_EQ(rows->editBox()->text(), QStringLiteral("3"));

        // Out of range: rows 40, a margin wider than the page.
        PrintPreset damaged;
        damaged.settings().setRows(40);
        damaged.settings().setColumns(0);
        damaged.settings().setMarginLeft(900);
        dialog.loadFromPreset(damaged);
        EXPECT_EQ(dialog.lengths().rows(), PrintLayoutLengths::MaximumCount);
        EXPECT_EQ(dialog.lengths().columns(), 1);
        EXPECT_LE(dialog.lengths().margin(PrintLayoutLengths::Left), dialog.lengths().page().width());
        EXPECT_GE(dialog.lengths().cellWidth(), 0.0);

        {
            PrintDialog second(images.items, &manager, false);
            second.setPresets(&presets, nullptr);
            presets.saveNew(presets.name(), QStringLiteral("From the first"), QString(), QString());
        }
        EXPECT_TRUE(presets.hasHandlers());
        ASSERT_EQ(presets.presets().size(), 2);
        EXPECT_EQ(qobject_cast<PrintPreset*>(presets.presets().at(1))->settings().rows(),
                  PrintLayoutLengths::MaximumCount);
    }
    EXPECT_FALSE(presets.hasHandlers());
}

namespace {

// Where a slider's handle sits for one of its positions.
QPoint handleAt(CustomSlider* slider, int position)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_All;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.orientation = Qt::Horizontal;
    option.state |= QStyle::State_Horizontal;
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int half = (handle.width() + 1) / 2;
    const int span = groove.right() - half - (groove.left() + half);
    return QPoint(groove.left() + half + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(),
                                                                          position, span),
                  slider->height() / 2);
}

} // namespace

// The lengths are slider controls: a margin typed into its box and a row
// count dragged on its slider reach the page layout at once, and the unit
// switch shows the margin again in the new unit.
TEST_F(PrintDialogTest, ATypedMarginAndADraggedRowCountReachTheLayout)
{
    PrintRun images(3);
    FakeRenderManager manager;
    PrintDialog dialog(images.items, &manager, false);
    dialog.setRevealer([](const QString&) {});
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const QSizeF page = dialog.lengths().page();

    struct Case
    {
        const char* name;
        const char* side;
        const char* word;
        QString typed;
        double margin;
    };
    const Case cases[] = { { "leftMargin", "left", "Left", "1.5", 1.5 },
                           { "topMargin", "top", "Top", "2.25", 2.25 },
                           { "rightMargin", "right", "Right", "0.75", 0.75 },
                           { "bottomMargin", "bottom", "Bottom", "1", 1.0 } };
    for (const Case& c : cases) {
        auto* margin = dialog.findChild<DoubleSliderControl*>(QLatin1String(c.name));
        ASSERT_NE(margin, nullptr) << c.name;
        EXPECT_EQ(margin->property("margin").toString(), QLatin1String(c.side));
        EXPECT_EQ(margin->toolTip(), QStringLiteral("Empty space to leave at the %1 edge of each page").arg(c.word));
        QSignalSpy painted(dialog.previewWidget(), &QPrintPreviewWidget::paintRequested);
        typeInto(margin->editBox(), c.typed);
        EXPECT_NEAR(margin->currentValue(), c.margin, 1e-9) << c.name;
        // The preview follows at once, not when the renders start.
        EXPECT_GE(painted.count(), 1) << c.name;
    }
    const QRectF printable = dialog.geometry().printableUnits();
    EXPECT_NEAR(printable.left(), 1.5, 1e-6);
    EXPECT_NEAR(printable.top(), 2.25, 1e-6);
    EXPECT_NEAR(printable.width(), page.width() - 1.5 - 0.75, 1e-6);
    EXPECT_NEAR(printable.height(), page.height() - 2.25 - 1.0, 1e-6);
    auto* cellWidth = dialog.findChild<DoubleSliderControl*>(QStringLiteral("cellWidth"));
    ASSERT_NE(cellWidth, nullptr);
    EXPECT_NEAR(cellWidth->currentValue(), page.width() - 2.25, 1e-6);

    // Rows dragged from 1 to 3: three cells a page, the spacing slider on.
    auto* rows = dialog.findChild<IntSliderControl*>(QStringLiteral("row"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->toolTip(), QStringLiteral("Number of Rows of images per page"));
    EXPECT_EQ(rows->maximum(), 10.0);
    auto* rowSpacing = dialog.findChild<DoubleSliderControl*>(QStringLiteral("rowSpacing"));
    EXPECT_FALSE(rowSpacing->isEnabled());
    CustomSlider* slider = rows->slider();
    UiInput::drag(slider, handleAt(slider, rows->positionForValue(1)), handleAt(slider, rows->positionForValue(3)));
    EXPECT_EQ(dialog.lengths().rows(), 3);
    EXPECT_EQ(dialog.geometry().cellsPerPage(), 3);
    EXPECT_EQ(rows->editBox()->text(), QStringLiteral("3"));
    EXPECT_TRUE(rowSpacing->isEnabled());
    EXPECT_EQ(dialog.pageCount(), 1);

    // Inches to millimetres: the margin scales by the ratio of the page's
    // widths in the two units (about 25.4), on the slider and in the layout.
    auto* units = dialog.findChild<PicklistWidget*>(QStringLiteral("unitsPicklist"));
    units->editCurrentIndex(units->findData(int(QPageLayout::Millimeter)));
    const double millimetres = 1.5 * dialog.lengths().page().width() / page.width();
    EXPECT_NEAR(millimetres, 38.1, 0.1);
    auto* left = dialog.findChild<DoubleSliderControl*>(QStringLiteral("leftMargin"));
    EXPECT_NEAR(left->currentValue(), millimetres, 1e-6);
    EXPECT_NEAR(left->editBox()->text().toDouble(), millimetres, 0.005);
    EXPECT_NEAR(dialog.geometry().printableUnits().left(), millimetres, 1e-6);
    // Cells as large as the margins allow show in the new unit as well.
    for (const char* name : { "cellHeight", "cellWidth" }) {
        auto* cell = dialog.findChild<DoubleSliderControl*>(QLatin1String(name));
        const double expected = cell == cellWidth ? dialog.lengths().cellWidth() : dialog.lengths().cellHeight();
        EXPECT_NEAR(cell->editBox()->text().toDouble(), expected, 0.005) << name;
    }
    UiGrab::of(*dialog.findChild<QWidget*>(QStringLiteral("scrollAreaWidgetContents")), "controls");
}

// A double-click on a margin's or a cell size's slider asks for the
// printer's own margins: the margin's side alone, the two margins around a
// single row or column, or, with Keep Square, all four and Keep Square off.
TEST_F(PrintDialogTest, ADoubleClickOnAMarginOrACellSizeGivesThePrintersMarginsBack)
{
    PrintRun images(1);
    FakeRenderManager manager;
    struct Case
    {
        const char* typedInto;
        const char* clicked;
        bool keepSquare;
        QVector<PrintLayoutLengths::Side> reset;
    };
    using S = PrintLayoutLengths;
    const Case cases[] = {
        { "leftMargin", "leftMargin", false, { S::Left } },
        { "cellHeight", "cellHeight", false, { S::Top, S::Bottom } },
        { "cellWidth", "cellWidth", false, { S::Left, S::Right } },
        { "cellWidth", "cellHeight", true, { S::Left, S::Right, S::Top, S::Bottom } },
    };
    for (const Case& c : cases) {
        clearSettings();
        PrintDialog dialog(images.items, &manager, false);
        dialog.setRevealer([](const QString&) {});
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QPageLayout layout = dialog.printer().pageLayout();
        layout.setUnits(QPageLayout::Inch);
        const QMarginsF minimum = layout.minimumMargins();
        const double least[4] = { minimum.left(), minimum.right(), minimum.top(), minimum.bottom() };
        // Every margin away from the printer's first.
        for (const char* name : { "leftMargin", "rightMargin", "topMargin", "bottomMargin" })
            typeInto(dialog.findChild<DoubleSliderControl*>(QLatin1String(name))->editBox(), QStringLiteral("1.25"));
        typeInto(dialog.findChild<DoubleSliderControl*>(QLatin1String(c.typedInto))->editBox(),
                 QStringLiteral("4"));
        if (c.keepSquare)
            QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("keepSquareCheckBox")), Qt::LeftButton,
                              {}, QPoint(6, 6));
        double before[4];
        for (int side = 0; side < 4; ++side)
            before[side] = dialog.lengths().margin(S::Side(side));
        auto* control = dialog.findChild<DoubleSliderControl*>(QLatin1String(c.clicked));
        QTest::mouseDClick(control->slider(), Qt::LeftButton);
        for (int side = 0; side < 4; ++side) {
            const double expected = c.reset.contains(S::Side(side)) ? least[side] : before[side];
            EXPECT_NEAR(dialog.lengths().margin(S::Side(side)), expected, 1e-6) << c.clicked << " side " << side;
        }
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("keepSquareCheckBox"))->isChecked()) << c.clicked;
        EXPECT_NEAR(dialog.geometry().printableUnits().left(), dialog.lengths().margin(S::Left), 1e-6);
    }
}

// A preset carries the Crop of a Fill layout and the printer; choosing it
// gives every cell that crop. A zoom no item carries and a printer that is
// not on this computer leave the dialog's own.
TEST_F(PrintDialogTest, APresetBringsBackTheCropAndKeepsWhatItCannotApply)
{
    PrintRun images(2);
    FakeRenderManager manager;
    PrintPresetManager presets;
    PrintDialog dialog(images.items, &manager, false);
    dialog.setRevealer([](const QString&) {});
    dialog.setPresets(&presets, new QWidget);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* zoom = dialog.findChild<PicklistWidget*>(QStringLiteral("zoomPicklist"));
    zoom->editCurrentIndex(zoom->findData(PrintDialog::Fill));
    auto* edit = dialog.cropSlider()->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    typeInto(edit, QStringLiteral("0.5"));
    presets.saveNew(presets.name(), QStringLiteral("Top crop"), QString(), QString());
    ASSERT_EQ(presets.presets().size(), 1);
    auto* saved = qobject_cast<PrintPreset*>(presets.presets().first());
    EXPECT_DOUBLE_EQ(saved->settings().fillAdjust(), 0.5);
    EXPECT_EQ(saved->settings().printerName(), dialog.printer().printerName());

    typeInto(edit, QStringLiteral("-0.3"));
    ASSERT_EQ(dialog.cropAdjustments().values(), QList<double>({ -0.3, -0.3 }));
    saved->action()->trigger();
    EXPECT_DOUBLE_EQ(dialog.cropSlider()->currentValue(), 0.5);
    EXPECT_EQ(dialog.cropAdjustments().values(), QList<double>({ 0.5, 0.5 }));

    const QString printer = dialog.printer().printerName();
    zoom->editCurrentIndex(zoom->findData(PrintDialog::Fit));
    PrintPreset foreign;
    foreign.settings().setZoom(7);
    foreign.settings().setPrinterName(QStringLiteral("No Such Printer Here"));
    dialog.loadFromPreset(foreign);
    EXPECT_EQ(zoom->currentData().toInt(), int(PrintDialog::Fit));
    EXPECT_EQ(dialog.printer().printerName(), printer);
}

// A selected print preset stays selected in the next dialog when the setup
// that comes back is its own, and is deselected when it is another one.
TEST_F(PrintDialogTest, TheSelectedPresetStaysOnlyWhileTheRestoredSetupIsItsOwn)
{
    PrintRun images(1);
    FakeRenderManager manager;
    PrintPresetManager presets;
    const auto open = [&](int rows) {
        PrintDialog dialog(images.items, &manager, false);
        dialog.setRevealer([](const QString&) {});
        dialog.setPresets(&presets, nullptr);
        if (presets.presets().isEmpty()) {
            dialog.findChild<IntSliderControl*>(QStringLiteral("row"))->setValueQuietly(3);
            presets.saveNew(presets.name(), QStringLiteral("Three rows"), QString(), QString());
            presets.selectPreset(presets.presets().first()->uuid());
        }
        const bool selected = presets.selectedPreset() != nullptr;
        if (rows > 0)
            dialog.findChild<IntSliderControl*>(QStringLiteral("row"))->setValueQuietly(rows);
        return selected;
    };
    open(0);
    ASSERT_NE(presets.selectedPreset(), nullptr);
    // The setup saved was the preset's own: still selected; this one leaves two rows.
    EXPECT_TRUE(open(2));
    EXPECT_FALSE(open(0));
}

// With Print Debug on, the dialog writes the printer's state and the
// printable area to the log, each item on its own line in this order.
TEST_F(PrintDialogTest, PrintDebugWritesThePrinterAndThePrintableArea)
{
    PrintRun images(1);
    FakeRenderManager manager;
    ConsoleLines log;
    PrintDialog dialog(images.items, &manager, true);
    const QString text = log.text();
    const char* const printerLines[] = {
        "[---------- PrintDialog::printerDebug ----------] printer", "Printer Name", "Paper Source", "Full Page true",
        "unit 2", "Paper Rect (pixels)", "Page Rect (pixels)", "Resolution (dpi)", "Supported resolutions (dpi) (",
        "Margins (mm)", "Page Size ", "Page Size (mm)", "Page Layout Mode", "Page Layout Orientation",
        "Page Layout Full Rect (units)", "Page Layout Full Rect (pixels)", "Page Layout Paint Rect (units)",
        "Page Layout Paint Rect (pixels)", "Page Layout Margins (units)", "Page Layout Margins (pixels)",
        "Page Layout Minimum Margins (?)", "Page Layout Page Size Name", "Page Layout Page Size ID",
        "Page Layout Page Size Definition Size", "Page Layout Page Size Definition Units",
        "PrintDialog::printerDebug end",
    };
    const char* const areaLines[] = {
        "[---------- PrintDialog::calculatePrintableRects ----------]", "unit 2", "unitRect (units)",
        "finalPrintableRect (pixels)", "unitMargins (units)", "pixelMargins (pixels)",
        "finalPrintableRect margins removed (pixels)",
    };
    for (const auto& lines : { std::vector<const char*>(std::begin(printerLines), std::end(printerLines)),
                               std::vector<const char*>(std::begin(areaLines), std::end(areaLines)) }) {
        int from = 0;
        for (const char* line : lines) {
            const int at = text.indexOf(QLatin1String(line), from);
            EXPECT_GE(at, 0) << line;
            if (at >= 0)
                from = at + 1;
        }
    }
}

// The manager hands each dialog the presets and a row from the window's
// factory.
TEST_F(PrintDialogTest, ThePrintCommandGivesTheDialogThePresetRow)
{
    PrintRun images(1);
    FakeRenderManager manager;
    PrintPresetManager presets;
    PrintManager print([&images] { return images.items; }, &manager);
    QWidget* made = nullptr;
    print.setPresets(&presets, [&made](PresetManager* forManager, QWidget* parent) {
        EXPECT_NE(forManager, nullptr);
        made = new QWidget(parent);
        return made;
    });
    bool hadHandlers = false;
    QWidget* shown = nullptr;
    print.setDialogRunner([&](QDialog& dialog) {
        hadHandlers = presets.hasHandlers();
        shown = static_cast<PrintDialog&>(dialog).presetRow();
    });
    print.print();
    EXPECT_TRUE(hadHandlers);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(shown, made);
    EXPECT_FALSE(presets.hasHandlers());
}

// The first show records the opening once and asks the renders again for
// the screen's colour profile; the printer's stage goes without one. A move
// to another screen asks them again; a later show does nothing.
TEST_F(PrintDialogTest, TheFirstShowRendersForTheScreensProfileAndAScreenChangeAgain)
{
    PrintRun images(2);
    FakeRenderManager manager;
    Analytics::create();
    QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
    {
        PrintDialog dialog(images.items, &manager, false);
        ASSERT_EQ(manager.requests.size(), 2);
        manager.requests.clear();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_EQ(events.count(), 1);
        EXPECT_EQ(events.first().at(0).toString(), QStringLiteral("Print"));
        EXPECT_EQ(events.first().at(1).toString(), QStringLiteral("Opened"));
        EXPECT_EQ(manager.cancelled.size(), 2);
        ASSERT_EQ(manager.requests.size(), 2);
        for (const FakeRenderManager::Request& request : manager.requests)
            EXPECT_NE(request.request.displayProfile, nullptr);
        images.answerAll(manager);
        QTRY_COMPARE(manager.requests.size(), 2);
        EXPECT_EQ(manager.requests.at(0).request.kind, int(MediaCacheRequest::FullResPreview));
        for (const FakeRenderManager::Request& request : manager.requests)
            EXPECT_NE(request.request.displayProfile, nullptr);
        images.answerAll(manager);
        QTRY_COMPARE(manager.requests.size(), 2);
        EXPECT_EQ(manager.requests.at(0).request.kind, int(MediaCacheRequest::FinalRendering));
        for (const FakeRenderManager::Request& request : manager.requests)
            EXPECT_EQ(request.request.displayProfile, nullptr);

        manager.requests.clear();
        manager.cancelled.clear();
        emit dialog.windowHandle()->screenChanged(QGuiApplication::primaryScreen());
        EXPECT_EQ(manager.cancelled.size(), 2);
        ASSERT_EQ(manager.requests.size(), 2);
        EXPECT_EQ(manager.requests.at(0).request.kind, int(MediaCacheRequest::BatchThumbnail));

        dialog.hide();
        manager.requests.clear();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(events.count(), 1);
        EXPECT_TRUE(manager.requests.isEmpty());
    }
    Analytics::destroyInstance();
}

// Page setup hands its margins to the margin controls when it changed the
// page layout.
TEST_F(PrintDialogTest, PageSetupMarginsReachTheMarginControls)
{
    PrintRun images(1);
    FakeRenderManager manager;
    PrintDialog dialog(images.items, &manager, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    bool seen = false;
    whenModal<QPageSetupDialog>([&seen](QPageSetupDialog* setup) {
        seen = true;
        setup->printer()->setPageMargins(QMarginsF(0.5, 0.75, 1.0, 1.25), QPageLayout::Inch);
        setup->reject();
    });
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("pageSetupButton"));
    UiInput::click(button, button->rect().center());
    QTRY_VERIFY(seen);
    const struct { const char* name; double inches; } margins[] = {
        { "leftMargin", 0.5 }, { "topMargin", 0.75 }, { "rightMargin", 1.0 }, { "bottomMargin", 1.25 },
    };
    for (const auto& margin : margins) {
        auto* control = dialog.findChild<DoubleSliderControl*>(QLatin1String(margin.name));
        ASSERT_NE(control, nullptr) << margin.name;
        QTRY_COMPARE(control->currentValue(), margin.inches);
    }
}
