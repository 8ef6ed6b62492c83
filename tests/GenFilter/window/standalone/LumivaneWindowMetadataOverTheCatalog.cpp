// The catalog window's metadata side over the real catalog, scanner and
// render manager: the Metadata panel in the left dock captions every
// selected image from typed keys, and File > Print prints the selection of
// four flat-coloured photos two by two into a PDF whose cells hold their
// colours. A program of its own, since a process makes its pool once.
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "FileBatch.h"
#include "FileBatchController.h"
#include "PicklistWidget.h"
#include "GroupedMediaItemsModel.h"
#include "IntSliderControl.h"
#include "KeywordManager.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "MetadataPanel.h"
#include "PanelMaster.h"
#include "PrintDialog.h"
#include "PrintManager.h"
#include "PrintPresetManager.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "TestGraphicsApplication.h"
#include "UiGrab.h"
#include "Undoer.h"
#include "WaitFor.h"
#include "WindowOverTheCatalog.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Swatch
{
    const char* name;
    QRgb rgb;
};
const Swatch kSwatches[] = { { "a.jpg", qRgb(220, 30, 30) },
                             { "b.jpg", qRgb(30, 200, 40) },
                             { "c.jpg", qRgb(30, 40, 220) },
                             { "d.jpg", qRgb(230, 220, 30) } };

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

QStringList menuTexts(QMenuBar* bar, const QString& title)
{
    QStringList texts;
    for (QAction* menu : bar->actions())
        if (menu->menu() && menu->text() == title)
            for (QAction* entry : menu->menu()->actions())
                texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    return texts;
}

} // namespace

TEST(LumivaneWindowMetadataOverTheCatalog, ThePanelCaptionsTheSelectionAndPrintMakesATwoByTwoPdf)
{
    SharedSettings::updateFilePath();
    QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
    ASSERT_TRUE(DBManager::initialize(DBManager::WaitForThreads));
    auto service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
    Scanner::installService(service);

    QTemporaryDir dir(TestGraphicsApplication::testHome() + QStringLiteral("/window-metadata-XXXXXX"));
    const QString root = QDir::cleanPath(dir.path());
    const QString shots = root + QStringLiteral("/shots");
    ASSERT_TRUE(QDir().mkpath(shots));
    for (const Swatch& swatch : kSwatches) {
        // 3:2 landscape photos of one colour each.
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(swatch.rgb);
        ASSERT_TRUE(image.save(shots + QLatin1Char('/') + QLatin1String(swatch.name), "JPEG", 95));
    }

    WindowOverTheCatalog catalogWindow;
    ASSERT_TRUE(catalogWindow.open());
    LumivaneWindow& window = catalogWindow.window;
    GroupedMediaItemsModel& model = catalogWindow.model;

    // The panel sits at the foot of the right dock with the keyword
    // manager; Print sits right above Quit, after a separator, and waits
    // for a selection.
    MetadataPanel* panel = window.metadataPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(window.keywordManager(), nullptr);
    ASSERT_NE(window.cachePurger(), nullptr);
    EXPECT_TRUE(window.panelMaster()->panelIdentifiers(DockBottomRight, false).contains(panel->identifier()));
    const QStringList file = menuTexts(window.menuBar(), QStringLiteral("File"));
    ASSERT_GE(file.size(), 3);
    EXPECT_EQ(file.mid(file.size() - 3), (QStringList{ QStringLiteral("-"), QStringLiteral("Print..."), QStringLiteral("Quit") }))
        << file.join(QLatin1Char('|')).toStdString();
    QAction* print = window.printManager()->printAction();
    EXPECT_FALSE(print->isEnabled());

    // The folder's four photos fill the grid and are all selected.
    ASSERT_TRUE(catalogWindow.showFolder(shots, 4));
    QModelIndexList images = imageIndexes(model);
    std::sort(images.begin(), images.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.data(MediaItemsModel::FileNameRole).toString() < b.data(MediaItemsModel::FileNameRole).toString();
    });
    QItemSelectionModel* selection = model.selectionModel();
    selection->setCurrentIndex(images.first(), QItemSelectionModel::ClearAndSelect);
    for (const QModelIndex& index : images)
        selection->select(index, QItemSelectionModel::Select);
    // The selection model takes a selection on its next turn.
    ASSERT_TRUE(waitFor([&] { return selection->selectedIndexes().size() == 4; }));
    EXPECT_TRUE(print->isEnabled());

    // A caption typed in the expanded panel reaches all four.
    panel->setExpanded(true, false);
    ASSERT_TRUE(waitFor([&] { return panel->isAttached(); }));
    auto* caption = qobject_cast<QLineEdit*>(panel->editorFor(MediaItemsModel::DescriptionRole));
    ASSERT_NE(caption, nullptr);
    ASSERT_TRUE(waitFor([&] { return caption->isEnabled(); }));
    caption->setFocus();
    QTest::keyClicks(caption, QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(caption->text(), QStringLiteral("Harbour at dusk"));
    QTest::keyClick(caption, Qt::Key_Return);
    for (const QModelIndex& index : images)
        EXPECT_TRUE(waitFor([&] { return index.data(MediaItemsModel::DescriptionRole).toString() == QStringLiteral("Harbour at dusk"); }))
            << index.data(MediaItemsModel::FileNameRole).toString().toStdString() << " holds \""
            << index.data(MediaItemsModel::DescriptionRole).toString().toStdString() << "\"";
    panel->grab().save(UiGrab::keptPath(QStringLiteral("metadata-panel-window")));

    // File > Print over the selection, two by two at 150 dpi, to a PDF.
    const QString pdf = root + QStringLiteral("/grid.pdf");
    QRectF cells[4];
    QSize sheet;
    bool ran = false;
    window.printManager()->setDialogRunner([&](QDialog& shown) {
        auto& dialog = static_cast<PrintDialog&>(shown);
        ran = true;
        dialog.setRevealer([](const QString&) {});
        // The window's print presets, in their row above the layout.
        ASSERT_NE(dialog.presetRow(), nullptr);
        EXPECT_STREQ(dialog.presetRow()->metaObject()->className(), "PresetControls");
        EXPECT_EQ(dialog.presetRow()->parentWidget(), dialog.findChild<QWidget*>(QStringLiteral("controlsHolder")));
        auto* dpi = dialog.findChild<PicklistWidget*>(QStringLiteral("dpiPicklist"));
        dpi->editCurrentIndex(dpi->findData(150));
        dialog.findChild<IntSliderControl*>(QStringLiteral("row"))->setValueQuietly(2);
        dialog.findChild<IntSliderControl*>(QStringLiteral("column"))->setValueQuietly(2);
        dialog.resize(1000, 720);
        dialog.show();
        QTest::qWait(PrintDialog::LayoutDelayMs + 100);
        EXPECT_EQ(dialog.pageCount(), 1);
        for (int i = 0; i < 4; ++i)
            cells[i] = dialog.geometry().cellRect(i);
        sheet = dialog.printer().pageLayout().fullRectPixels(150).size();
        dialog.printToPdf(pdf);
        // Print waits for the printer-sized renders of the real manager.
        EXPECT_TRUE(waitFor([&] { return QFile::exists(pdf) && !dialog.isPrintPending(); }, 60000));
        dialog.grab().save(UiGrab::keptPath(QStringLiteral("print-dialog-window")));
    });
    print->trigger();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString prefix = root + QStringLiteral("/page");
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                { QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), pdf, prefix }),
              0);
    const QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_FALSE(QFile::exists(prefix + QStringLiteral("-2.png")));
    page.save(UiGrab::keptPath(QStringLiteral("print-window-page")));
    EXPECT_NEAR(page.width(), sheet.width(), 1);
    // Each colour fills the middle of its own cell, in the selection's order.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kSwatches[i].name);
        const QPointF c = cells[i].center();
        for (const QPointF& offset : { QPointF(0, 0), QPointF(cells[i].width() / 4, 0), QPointF(-cells[i].width() / 4, 0) })
            EXPECT_LT(distance(page.pixel((c + offset).toPoint()), kSwatches[i].rgb), 60)
                << QColor(page.pixel((c + offset).toPoint())).name().toStdString();
    }

    // The layout comes back on the next run.
    bool reopened = false;
    window.printManager()->setDialogRunner([&](QDialog& shown) {
        auto& dialog = static_cast<PrintDialog&>(shown);
        reopened = true;
        EXPECT_EQ(dialog.lengths().rows(), 2);
        EXPECT_EQ(dialog.lengths().columns(), 2);
    });
    print->trigger();
    EXPECT_TRUE(reopened);

    // "Bulk Rename..." hands the four selected photos to the rename dialog
    // with the window's naming and destination presets; declined, no file
    // changes.
    const FileBatchController::Dialogs installed = FileBatchController::dialogs();
    ASSERT_TRUE(installed.bulkRename);
    int asked = 0;
    int batchSize = 0;
    bool withPresets = false;
    FileBatchController::Dialogs answering = installed;
    answering.bulkRename = [&](FileBatch* batch, FileNamingPresetManager* naming, DestinationPresetManager* destination) {
        ++asked;
        batchSize = batch->mediaItems.size();
        withPresets = naming && destination;
        return false;
    };
    FileBatchController::setDialogs(answering);
    auto* selecting = qobject_cast<MediaItemsSelectionModel*>(model.selectionModel());
    ASSERT_NE(selecting, nullptr);
    ASSERT_NE(selecting->renameAction(), nullptr);
    selecting->renameAction()->trigger();
    FileBatchController::setDialogs(installed);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(batchSize, 4);
    EXPECT_TRUE(withPresets);
    for (const Swatch& swatch : kSwatches)
        EXPECT_TRUE(QFile::exists(shots + QLatin1Char('/') + QLatin1String(swatch.name))) << swatch.name;
    window.close();
}
