// The enlargement window over TIFFs as the standalone application opens
// them: for an RGB one the preview, the navigator, the strip and, without
// the preview, the crop view show the colours the file describes; grey and
// CMYK ones are refused, and their strip squares stay empty without a word
// until shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include "../shell/support/ShellTestFiles.h"
#include "AmplonDialog.h"
#include "AmplonPreviewPane.h"
#include "CropPreview.h"
#include "ExpectColour.h"
#include "GeneralFilter.h"
#include "MultipleThumbnailsWidget.h"
#include "Preview.h"
#include "ShellMessages.h"
#include "PreviewView.h"
#include "StandaloneHostAdapter.h"
#include "ThumbnailWidget.h"
#include "WaitFor.h"

using namespace amplon;
using namespace amplon::test;

// An 8- and a 16-bit RGB TIFF of sRGB (200, 40, 90) show that colour in
// the full preview, the navigator, the strip (which showed no TIFF at all:
// Qt here reads none) and, in a window without the preview, the crop view.
TEST(TiffSources, AnRgbTiffShowsItsColours)
{
    QString const shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    QTemporaryDir folder;
    struct Case
    {
        char const* name;
        QStringList arguments;
        QColor expected;
    } const cases[] = {
        {"rgb.tif", {"-size", "300x200", "xc:rgb(200,40,90)", "-depth", "8"}, QColor(200, 40, 90)},
        {"rgb16.tif", {"-size", "300x200", "xc:rgb(200,40,90)", "-depth", "16"}, QColor(200, 40, 90)},
    };
    QSettings().setValue(QStringLiteral("FilterDialog/Amplon/Use Progressive Preview"), false);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        QString const path = folder.filePath(QString::fromLatin1(c.name));
        RunTool(QStringLiteral("convert"), QStringList(c.arguments) << path);
        AmplonPreviewPane::install();
        StandaloneHostAdapter adapter;
        std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
        adapter.addFiles({path});
        auto dialog = std::make_unique<AmplonDialog>();
        auto* pane = static_cast<AmplonPreviewPane*>(dialog->previewPane.get());
        ASSERT_TRUE(pane);
        QSignalSpy full(&pane->scene->renderer, &TileRenderer::FullResCompleted);
        dialog->prepareToShow();
        dialog->show();
        ASSERT_TRUE(waitFor([&] { return !dialog->isLoadingImage() && pane->navigator->hasImage(); }, 30000));
        ASSERT_TRUE(waitFor([&] { return full.size() > 0 && !pane->scene->renderer.isBusy(); }, 60000));
        ASSERT_EQ(adapter.imageCount(), 1) << "the file was refused";

        QImage const preview = pane->view->viewport()->grab().toImage();
        if (!shots.isEmpty())
            preview.save(shots + QStringLiteral("/amplon-source-%1.png").arg(QString::fromLatin1(c.name)));
        ExpectColour(preview.pixelColor(preview.rect().center()), c.expected, 4, "preview");
        ThumbnailWidget& nav = *pane->navigator;
        ExpectColour(nav.grab().toImage().pixelColor(nav.contentsRect().center()), c.expected, 3, "navigator");
        // The strip's thumbnail, once made on the pool.
        auto stripCentre = [&] {
            QIcon const icon = dialog->imageList->item(0)->icon();
            QImage const picture = icon.pixmap(icon.actualSize(QSize(1000, 1000))).toImage();
            return picture.pixelColor(picture.width() / 2, picture.height() / 2);
        };
        QColor const empty = MultipleThumbnailsWidget::placeholderIcon(80).pixmap(80, 80).toImage().pixelColor(40, 40);
        ASSERT_TRUE(waitFor([&] { return stripCentre() != empty; }, 20000));
        ExpectColour(stripCentre(), c.expected, 3, "strip");
        if (!shots.isEmpty())
            dialog->grab().save(shots + QStringLiteral("/amplon-source-window-%1.png").arg(QString::fromLatin1(c.name)));
        dialog.reset();
        PreviewPane::factory() = nullptr;

        // Without the progressive preview the window shows the photograph
        // under the crop, its picture made on the pool.
        auto bare = std::make_unique<AmplonDialog>();
        ASSERT_TRUE(bare->cropPreview);
        bare->prepareToShow();
        bare->show();
        CropPreview& crop = *bare->cropPreview;
        ASSERT_TRUE(waitFor([&] { return !bare->isLoadingImage() && crop.hasPicture(); }, 20000));
        QImage const cropped = crop.viewport()->grab().toImage();
        ExpectColour(cropped.pixelColor(cropped.rect().center()), c.expected, 3, "crop view");
        bare.reset();
    }
}

// Grey, CMYK and RGBA TIFFs beside an RGB one: the strip makes the RGB
// one's thumbnail; theirs, refused by the reader, stay the empty square, and
// nothing is said until one is shown (the load then says why). So the red
// of the RGBA one's transparent half reaches no thumbnail.
TEST(TiffSources, GreyCmykAndAlphaTiffsKeepAnEmptySquareInTheStrip)
{
    QString const shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    QTemporaryDir folder;
    QStringList const names{"rgb.tif", "grey.tif", "cmyk.tif", "rgba.tif"};
    RunTool(QStringLiteral("convert"), {"-size", "300x200", "xc:rgb(200,40,90)", "-depth", "8", folder.filePath(names[0])});
    RunTool(QStringLiteral("convert"),
            {"-size", "300x200", "xc:gray(128)", "-colorspace", "Gray", "-depth", "8", folder.filePath(names[1])});
    RunTool(QStringLiteral("convert"),
            {"-size", "300x200", "xc:rgb(200,40,90)", "-colorspace", "CMYK", "-depth", "8", folder.filePath(names[2])});
    // White on the left, transparent red on the right.
    RunTool(QStringLiteral("convert"), {"-size", "150x200", "xc:white", "-size", "150x200", "xc:rgba(255,0,0,0)",
                                        "+append", "-depth", "8", folder.filePath(names[3])});
    QStringList said;
    ShellMessages::setHandler([&said](ShellMessages::Kind, QString const& text) {
        said.append(text);
        return true;
    });
    AmplonPreviewPane::install();
    {
        StandaloneHostAdapter adapter;
        std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
        QStringList paths;
        for (QString const& name : names)
            paths << folder.filePath(name);
        adapter.addFiles(paths);
        auto dialog = std::make_unique<AmplonDialog>();
        dialog->prepareToShow();
        dialog->show();
        ASSERT_TRUE(waitFor([&] { return !dialog->isLoadingImage() && dialog->imageList->count() == 4; }, 30000))
            << said.join('|').toStdString();
        auto centre = [&](int row) {
            QIcon const icon = dialog->imageList->item(row)->icon();
            QImage const picture = icon.pixmap(icon.actualSize(QSize(1000, 1000))).toImage();
            return picture.pixelColor(picture.width() / 2, picture.height() / 2);
        };
        QColor const empty = MultipleThumbnailsWidget::placeholderIcon(80).pixmap(80, 80).toImage().pixelColor(40, 40);
        ASSERT_TRUE(waitFor([&] { return centre(0) != empty && dialog->imageList->pendingCount() == 0; }, 20000));
        ExpectColour(centre(0), QColor(200, 40, 90), 3, "strip");
        EXPECT_EQ(centre(1), empty);
        EXPECT_EQ(centre(2), empty);
        EXPECT_EQ(centre(3), empty);
        EXPECT_EQ(dialog->imageList->count(), 4);
        EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        if (!shots.isEmpty())
            dialog->grab().save(shots + QStringLiteral("/amplon-source-window-refused.png"));
        dialog.reset();
    }
    PreviewPane::factory() = nullptr;
    ShellMessages::setHandler(nullptr);
}
