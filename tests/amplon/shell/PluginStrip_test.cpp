// Amplon 3's batch strip in plug-in mode, process to process: a scripted
// host (programs/PluginPeer.cpp, mode "strip") that allows batches hands
// this test's server-side adapter two images; the dialog draws their strip
// thumbnails from the pixels the host hands over, and a click in the strip
// makes an image the host's current one.

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>

#include <memory>
#include <thread>

#include "AmplonDialog.h"
#include "AmplonPluginMessages.h"
#include "AmplonSizeView.h"
#include "BFImageBuffer.h"
#include "ComboBox.h"
#include "GeneralFilter.h"
#include "Image.h"
#include "ImageBytes.h"
#include "ScaleBuffer.h"
#include "MultipleThumbnailsWidget.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "RemoteHostAdapter.h"
#include "ScriptedHost.h"
#include "ScriptedLaunch.h"
#include "ShellMessages.h"
#include "SizeChoice.h"
#include "SizeLineEdit.h"
#include "UiGrab.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// The host's flat input, 20000, 10000, 5000 of 32768, in 8 bits:
// (v 255 + 16384) >> 15.
QColor const kFlat(156, 78, 39);

// The host's edited input, 10000, 20000, 30000 of 32768.
QColor const kRecoloured(78, 156, 233);

::testing::AssertionResult ShowsFlat(QImage const& thumbnail, QColor const& flat)
{
    if (thumbnail.isNull())
        return ::testing::AssertionFailure() << "no thumbnail";
    QColor const c = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
    if (std::abs(c.red() - flat.red()) > 3 || std::abs(c.green() - flat.green()) > 3 ||
        std::abs(c.blue() - flat.blue()) > 3)
        return ::testing::AssertionFailure() << "its middle is " << c.red() << ", " << c.green() << ", " << c.blue();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsTheFlatInput(QImage const& thumbnail)
{
    return ShowsFlat(thumbnail, kFlat);
}

// The scripted host's launch with the dialog shown. The host starts at its
// image 2; the strip's first item, image 1, is made current at the host as
// the window opens. While the host holds image 1's pixels, image 2 is drawn
// from the pixels it had at the show; image 1 is drawn once its came.
// drawn is cleared after.
class PluginStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString const channel = StartScriptedHost(peer, QStringLiteral("strip"));
        ASSERT_FALSE(channel.isEmpty());
        ASSERT_TRUE(ServeScriptedHost(peer, channel, adapter, general));
        ASSERT_EQ(adapter->imageIDs(), (QList<int>{1, 2}));
        ASSERT_EQ(adapter->currentImageID(), 2);

        tell("hold");
        dialog = std::make_unique<AmplonDialog>();
        QObject::connect(dialog.get(), &AmplonDialog::thumbnailDrawn, [this](int id) { drawn.append(id); });
        dialog->prepareToShow();
        dialog->show();
        ASSERT_TRUE(waitUntilSaid(QStringLiteral("holding 0")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.contains(2); }, 60000));
        EXPECT_FALSE(drawn.contains(1));
        EXPECT_TRUE(ShowsTheFlatInput(dialog->ThumbnailRender(2).drawn));
        tell("go");
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.contains(1) && dialog->imageList->pendingCount() == 0; }, 60000));
        drawn.clear();
    }

    void tell(char const* line)
    {
        peer.write(QByteArray(line) + '\n');
        ASSERT_TRUE(peer.waitForBytesWritten(10000));
    }
    ::testing::AssertionResult waitUntilSaid(QString const& line, int times = 1)
    {
        auto count = [&] {
            while (peer.canReadLine())
                lines.append(QString::fromLatin1(peer.readLine()).trimmed());
            return lines.count(line);
        };
        if (QTest::qWaitFor([&] { return count() >= times; }, 60000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the host said " << lines.join(QStringLiteral(", ")).toStdString();
    }

    void TearDown() override
    {
        dialog.reset();
        if (!adapter)
            return;
        adapter->sendMessage(plugin::SelectorOnly<plugin::Quit>{});
        ASSERT_TRUE(peer.waitForFinished(30000));
        EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    }

    // Nothing queued, nothing drawing, and image 2 waiting for nothing.
    bool stripSettled() const
    {
        return dialog->imageList->pendingCount() == 0 && !dialog->isDrawingThumbnails() &&
               !dialog->isLoadingImage() && !dialog->awaitsHostPixels(2);
    }

    int rowOf(int id) const
    {
        for (int row = 0; row < dialog->imageList->count(); ++row)
            if (dialog->imageList->fileIndexAt(row) == id)
                return row;
        return -1;
    }

    QProcess peer;
    std::unique_ptr<RemoteHostAdapter> adapter;
    std::unique_ptr<GeneralFilter> general;
    std::unique_ptr<AmplonDialog> dialog;
    QList<int> drawn;
    QStringList lines;
};

} // namespace

// Only the current image's pixels come over (see the set-up: image 1 is
// drawn only once its came); the other's, drawn from the pixels it had at
// the show, stays drawn from its pixels once it is the host's current
// image: made current at once, or at the first read after the switch (the
// preview's).
class PluginStripLoad : public PluginStripTest, public ::testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(LoadNow, PluginStripLoad, ::testing::Bool());

TEST_P(PluginStripLoad, AHostThatAllowsBatchesGetsThumbnailsOfTheImagesItHandsOver)
{
    bool const loadNow = GetParam();
    EXPECT_EQ(adapter->currentImageID(), 1);
    EXPECT_TRUE(ShowsTheFlatInput(dialog->ThumbnailRender(1).drawn));
    EXPECT_EQ(dialog->imageList->count(), 2);
    EXPECT_EQ(adapter->imageIDs(), (QList<int>{1, 2}));

    ASSERT_TRUE(adapter->setCurrentImage(2, loadNow));
    if (!loadNow)
    {
        // The switch's own signal is handled before any pixel came.
        QCoreApplication::sendPostedEvents();
        BFImageBuffer preview(adapter->inputPixelOrganization(), IntRect(0, 0, 100, 100), 1);
        ASSERT_EQ(adapter->readInputPixels(preview), 0);
    }
    // Drawn again only where its picture changes: the strip settles with
    // image 2 shown from its pixels either way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripSettled(); }, 60000));
    EXPECT_TRUE(ShowsTheFlatInput(dialog->ThumbnailRender(2).drawn));
}

// The host edits its current image and sends it anew: its thumbnail is
// drawn again from the new pixels; the other image keeps its own.
TEST_F(PluginStripTest, AnImageTheHostSendsAnewIsDrawnFromItsNewPixels)
{
    ASSERT_EQ(adapter->currentImageID(), 1);
    tell("recolour 1");
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("recoloured 1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsFlat(dialog->ThumbnailRender(1).drawn, kRecoloured); }, 60000))
        << ShowsFlat(dialog->ThumbnailRender(1).drawn, kRecoloured).message();
    EXPECT_TRUE(drawn.contains(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripSettled(); }, 60000));
    EXPECT_TRUE(ShowsFlat(dialog->ThumbnailRender(1).drawn, kRecoloured));
    EXPECT_TRUE(ShowsTheFlatInput(dialog->ThumbnailRender(2).drawn));
}

// A click on the other image in the strip makes it the host's current
// image: its pixels come over and its thumbnail is drawn again, and what is
// typed next is that image's, not the one left.
TEST_F(PluginStripTest, AClickInTheStripMakesThatImageCurrentAtTheHost)
{
    MultipleThumbnailsWidget* strip = dialog->imageList;
    int const row = rowOf(2);
    ASSERT_GE(row, 0);
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(strip->item(row)).center());
    // Its pixels come over on a worker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoadingImage(); }, 60000));
    EXPECT_EQ(adapter->currentImageID(), 2);
    EXPECT_EQ(strip->currentRow(), row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripSettled(); }, 60000));
    EXPECT_TRUE(ShowsTheFlatInput(dialog->ThumbnailRender(2).drawn));

    dialog->sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
    SizeLineEdit* width = dialog->sizeView->widthField;
    width->setFocus();
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, QStringLiteral("1500"));
    QTest::keyClick(width, Qt::Key_Tab);
    EXPECT_EQ(parameterAsDouble(adapter->imageParameters(2), keys::Width), 1500.0);
    EXPECT_NE(parameterAsDouble(adapter->imageParameters(1), keys::Width), 1500.0);
    EXPECT_EQ(adapter->imageIDs(), (QList<int>{1, 2}));
}

// Pictures of the strip that found no memory are told of in a critical box.
TEST_F(PluginStripTest, AStripPictureWithoutMemoryIsToldOf)
{
    QList<QPair<ShellMessages::Kind, QString>> shown;
    ShellMessages::setHandler([&](ShellMessages::Kind kind, QString const& text) {
        shown.append({kind, text});
        return true;
    });
    MultipleThumbnailsWidget::ItemPictures none;
    none.outOfMemory = true;
    dialog->imageList->updateImage(2, QImage(4, 4, QImage::Format_RGB888), none);
    ShellMessages::setHandler(nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().first, ShellMessages::Critical);
    EXPECT_EQ(shown.first().second,
              QStringLiteral("The filter ran out of available memory while rendering the preview image."));
    // The current item keeps its own selected picture on the strip's grey.
    dialog->imageList->grab().save(UiGrab::keptPath(QStringLiteral("amplon-batch-strip")));
}

// The preview and the navigator scale the host's image from the smallest
// halved level that still covers the size they need, once it is built; the
// image's own size is the whole image. 1200 x 700 halves to 600 x 350,
// 300 x 175, 150 x 88 and 75 x 44.
TEST_F(PluginStripTest, ScaledViewsOfTheHostImageStartFromItsNearestHalvedLevel)
{
    ASSERT_EQ(adapter->currentImageID(), 1);
    struct Case
    {
        Vector2<int> size;
        IntRect from;
    };
    Case const cases[] = {
        {{1200, 700}, IntRect(0, 0, 1200, 700)},
        {{320, 187}, IntRect(0, 0, 600, 350)},
        {{250, 146}, IntRect(0, 0, 300, 175)},
        {{100, 58}, IntRect(0, 0, 150, 88)},
    };
    auto areaFor = [&](Vector2<int> size) {
        std::shared_ptr<Image<unsigned char> const> const source = adapter->scalingSource(size);
        return source ? source->area : IntRect();
    };
    // The levels are built in the background once the pixels are held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return areaFor({100, 58}) == IntRect(0, 0, 150, 88); }, 60000));
    for (Case const& c : cases)
    {
        std::shared_ptr<Image<unsigned char> const> const source = adapter->scalingSource(c.size);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->area, c.from) << c.size.x;
        unsigned char const* middle = source->PixelAt(c.from.Width() / 2, c.from.Height() / 2);
        EXPECT_EQ(QColor(middle[0], middle[1], middle[2]), kFlat) << c.size.x;
    }
}

// A reduced read of the host's image scales the smallest finished halved
// level that covers it, on a worker thread as on the adapter's own: a column
// of another colour in every eight, which a tent from the whole 1200 x 700
// image samples unevenly, comes out as the 150 x 88 level scaled to
// 100 x 58. A read that does not ask for the pyramid scales the whole image.
TEST(PluginLevelReads, AReducedReadOnAnyThreadScalesTheNearestFinishedLevel)
{
    QProcess peer;
    QString const channel = StartScriptedHost(peer, QStringLiteral("stripedstrip"));
    ASSERT_FALSE(channel.isEmpty());
    std::unique_ptr<RemoteHostAdapter> adapter;
    std::unique_ptr<GeneralFilter> general;
    ASSERT_TRUE(ServeScriptedHost(peer, channel, adapter, general));

    Vector2<int> const size(100, 58);
    IntRect const area(0, 0, size.x, size.y);
    PixelOrganization const layout = adapter->inputPixelOrganization();
    auto read = [&](bool onWorker, bool usePyramid) {
        Image<unsigned char> out(layout, area);
        int result = -1;
        auto const reading = [&] { result = adapter->readScaledInputPixelsFromPyramid(out, size, usePyramid); };
        // A thread of its own: a future waited for may run on the waiter.
        if (onWorker)
            std::thread(reading).join();
        else
            reading();
        EXPECT_EQ(result, 0);
        return PixelsOf(out);
    };
    // The first read holds the pixels in 8 bits (unless the show's fetch
    // did); the levels follow, the last one 75 x 44.
    std::vector<unsigned char> const whole = read(false, false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::shared_ptr<Image<unsigned char> const> const smallest = adapter->scalingSource({60, 30});
            return smallest && smallest->area == IntRect(0, 0, 75, 44);
        },
        60000));
    std::shared_ptr<Image<unsigned char> const> const level = adapter->scalingSource(size);
    ASSERT_TRUE(level);
    ASSERT_EQ(level->area, IntRect(0, 0, 150, 88));
    Image<unsigned char> fromLevel(layout, area);
    ImageResize::ScaleBuffer(fromLevel, *level, 1, layout, level->area, area, QThread::idealThreadCount());
    std::vector<unsigned char> const expected = PixelsOf(fromLevel);
    ASSERT_NE(expected, whole);

    EXPECT_EQ(read(true, true), expected);
    EXPECT_EQ(read(false, true), expected);
    EXPECT_EQ(read(true, false), whole);

    adapter->sendMessage(plugin::SelectorOnly<plugin::Quit>{});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
}

// From a host, the result goes into the host's layer, which no filter can
// grow: a size larger than the 1200 x 700 the host names is refused as it
// is typed, OK stays off (its button, Alt+O and Return alike), and the
// window says to enlarge the document first; a size that fits is taken by
// OK. What only a run on files
// has, the Saving box (beside or over the original, JPEG quality), is not
// offered.
TEST_F(PluginStripTest, OnlyASizeTheHostsLayerTakesIsOfferedAndNothingOfSavingFiles)
{
    auto* saving = dialog->findChild<QWidget*>(QStringLiteral("saveGroup"));
    ASSERT_NE(saving, nullptr);

    EXPECT_FALSE(saving->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->suffixButton->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->qualityBox->isVisibleTo(dialog.get()));

    dialog->sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
    SizeLineEdit* width = dialog->sizeView->widthField;
    width->setFocus();
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, QStringLiteral("2400"));
    EXPECT_TRUE(dialog->sizeView->refusalNote->isVisible());
    EXPECT_TRUE(dialog->sizeView->refusalNote->text().startsWith(
        "The layer in the image editor is 1,200 x 700 pixels: the enlargement must fit in it (2,400 x "))
        << dialog->sizeView->refusalNote->text().toStdString();
    EXPECT_TRUE(dialog->sizeView->refusalNote->text().endsWith(
        "does not). Enlarge the document in the image editor first, then start Amplon 3 on it again."));
    EXPECT_FALSE(dialog->okButton->isEnabled());
    QTest::keyClick(width, Qt::Key_Tab);
    EXPECT_FALSE(dialog->okButton->isEnabled());
    QTest::keyClick(dialog.get(), Qt::Key_O, Qt::AltModifier);
    dialog->OnOk();
    UiGrab::of(*dialog->controlsColumn);
    QTest::qWait(200);
    EXPECT_TRUE(dialog->isVisible());

    width->setFocus();
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, QStringLiteral("1200"));
    QTest::keyClick(width, Qt::Key_Tab);
    EXPECT_FALSE(dialog->sizeView->refusalNote->isVisible());
    ASSERT_TRUE(dialog->okButton->isEnabled());
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->cancelled());
}
