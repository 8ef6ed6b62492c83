// Amplon 3's image switch in a plug-in launch, process to process: the
// scripted host (programs/PluginPeer.cpp) hands three images over, 700, 650
// and 600 rows high (ids 1, 2, 3), and either holds a read when told (mode
// "heldstrip") or refuses every read of image 1 (mode "refusedimage", and
// "refusedremovable" by a host that lets images leave its run). The window
// tells which image it shows by the height in its parameters.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <QThreadPool>
#include <QTimer>

#include <memory>

#include "AmplonDialog.h"
#include "AmplonPluginMessages.h"
#include "AmplonSizeView.h"
#include "ComboBox.h"
#include "CropPreview.h"
#include "GeneralFilter.h"
#include "HeldThreadPool.h"
#include "MultipleThumbnailsWidget.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "PreviewPane.h"
#include "RemoteHostAdapter.h"
#include "ScriptedHost.h"
#include "ScriptedHostTalk.h"
#include "ScriptedLaunch.h"
#include "SizeChoice.h"
#include "SizeLineEdit.h"
#include "ToFlickrDialog.h"
#include "UiWait.h"

using namespace amplon;
using namespace amplon::test;

namespace {

int HeightOf(int id)
{
    return 700 - 50 * (id - 1);
}

// A preview that counts the window's resets and stops.
class CountingPane : public PreviewPane
{
public:
    CountingPane() : view(new QLabel(QStringLiteral("preview"))) {}
    ~CountingPane() override { delete view; }
    QWidget* widget() override { return view; }
    void parametersChanged() override {}
    void imageChanged() override { ++resets; }
    double zoom() const override { return 1.0; }
    void setZoom(double) override {}
    void zoomFit() override {}
    void chooseTool(Tool) override {}
    void lendHand(bool) override {}
    void RunFilterStep1() override {}
    void RunFilterStep2() override {}
    void abortRendering() override {}
    void stopRendering() override { ++stops; }

    QLabel* view;
    int resets = 0;
    int stops = 0;
};

class CountingDialog : public AmplonDialog
{
public:
    void ReloadSettingTrees() override
    {
        ++reloads;
        AmplonDialog::ReloadSettingTrees();
    }
    int reloads = 0;
};

class PluginImageSwitchTest : public ::testing::Test
{
protected:
    // The picture under the crop is the crop preview's, the window's view
    // where no progressive preview is installed.
    enum class Preview
    {
        Counting,
        None,
    };
    void open(QString const& mode, Preview preview = Preview::Counting)
    {
        QString const channel = StartScriptedHost(peer, mode);
        ASSERT_FALSE(channel.isEmpty());
        ASSERT_TRUE(ServeScriptedHost(peer, channel, adapter, general));
        ASSERT_EQ(adapter->imageIDs(), (QList<int>{1, 2, 3}));
        ASSERT_EQ(adapter->currentImageID(), 3);

        if (preview == Preview::Counting)
            PreviewPane::factory() = [this](QWidget*) {
                auto made = std::make_unique<CountingPane>();
                pane = made.get();
                return made;
            };
        dialog = std::make_unique<CountingDialog>();
        QObject::connect(dialog.get(), &AmplonDialog::currentImageChanged,
                         [this] { shownHeights.append(shownHeight()); });
        QObject::connect(adapter.get(), &IHostAdapter::currentImageChanged,
                         [this](int id) { hostSwitches.append(id); });
        dialog->prepareToShow();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shownHeights.isEmpty() && !dialog->isLoadingImage(); }, 60000));
    }

    void TearDown() override
    {
        dialog.reset();
        PreviewPane::factory() = nullptr;
        if (adapter)
            talk.quit(*adapter);
    }

    int shownHeight() const { return parameterAsInt(general->currentParameters, keys::OriginalHeight); }

    // What the host printed so far, a line each.
    QStringList const& said() { return talk.said(); }
    ::testing::AssertionResult waitUntilSaid(QString const& line, int times = 1)
    {
        return talk.waitUntilSaid(line, times);
    }

    int rowOf(int id) const
    {
        for (int row = 0; row < dialog->imageList->count(); ++row)
            if (dialog->imageList->fileIndexAt(row) == id)
                return row;
        return -1;
    }
    void click(int id)
    {
        MultipleThumbnailsWidget* strip = dialog->imageList;
        QRect const item = strip->visualItemRect(strip->item(rowOf(id)));
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, item.center());
    }
    // The host's current image is id, and the window shows it as current.
    void expectShown(int id)
    {
        EXPECT_EQ(adapter->currentImageID(), id);
        EXPECT_EQ(shownHeight(), HeightOf(id));
        EXPECT_EQ(dialog->imageList->currentRow(), rowOf(id));
    }
    // A click on image id, which the host hands over and the window shows.
    void clickHandedOver(int id)
    {
        click(id);
        ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed %1").arg(id)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !dialog->isLoadingImage() && adapter->currentImageID() == id; }, 60000));
        EXPECT_EQ(shownHeight(), HeightOf(id));
    }
    // A click on image id whose read the host holds at its first block.
    ::testing::AssertionResult clickHeld(int id)
    {
        peer.write("hold\n");
        if (!peer.waitForBytesWritten(10000))
            return ::testing::AssertionFailure() << "the host was not told to hold";
        click(id);
        return waitUntilSaid(QStringLiteral("holding %1").arg(id));
    }
    // Image id made current without its pixels, as a host's image is whose
    // pixels did not come, then clicked with their read held at the host.
    ::testing::AssertionResult clickUnheld(int id)
    {
        adapter->setCurrentImage(id, false);
        if (adapter->thumbnailSource(id, QSize()))
            return ::testing::AssertionFailure() << "image " << id << " still has its pixels";
        return clickHeld(id);
    }
    // The crop preview's picture's size; empty before it came.
    QSize pictureSize() const
    {
        for (QGraphicsItem* item : dialog->cropPreview->scene()->items())
            if (auto* picture = qgraphicsitem_cast<QGraphicsPixmapItem*>(item))
                return picture->pixmap().size();
        return QSize();
    }
    // Image 1 shown with its picture (1200 x 700 at preview size) and image
    // 2's pixels read ahead.
    void openReadingTwoAhead()
    {
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("heldstrip"), Preview::None));
        ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pictureSize() == QSize(1024, 597); }, 60000))
            << pictureSize().height();
        ASSERT_NO_FATAL_FAILURE(readAhead(2));
    }
    // Image id's pixels read ahead and handed over, so that a click on it
    // switches with nothing more from the host or the pool.
    void readAhead(int id)
    {
        bool fetched = false;
        QMetaObject::Connection const c = QObject::connect(
            adapter.get(), &RemoteHostAdapter::imageFetched, [&fetched, id](int which, bool) { fetched = which == id; });
        adapter->fetchAhead(id);
        ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed %1").arg(id)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fetched; }, 60000));
        QObject::disconnect(c);
    }
    void typeWidth(QString const& text)
    {
        dialog->sizeView->unitCombo->setCurrentIndex(int(SizeChoice::Pixels));
        SizeLineEdit* width = dialog->sizeView->widthField;
        width->setFocus();
        QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(width, text);
        QTest::keyClick(width, Qt::Key_Tab);
    }

    QProcess peer;
    std::unique_ptr<RemoteHostAdapter> adapter;
    std::unique_ptr<GeneralFilter> general;
    std::unique_ptr<CountingDialog> dialog;
    CountingPane* pane = nullptr;
    QList<int> shownHeights;
    QList<int> hostSwitches;
    ScriptedHostTalk talk{peer};
};

} // namespace

// The host's show waits for its current image's pixels, which come while
// the GUI thread goes on.
TEST_F(PluginImageSwitchTest, AShowWaitsForItsPixelsWithoutHoldingTheGuiThread)
{
    QString const channel = StartScriptedHost(peer, QStringLiteral("heldstrip"));
    ASSERT_FALSE(channel.isEmpty());
    peer.write("hold\n");
    ASSERT_TRUE(peer.waitForBytesWritten(10000));
    adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    general.reset(createGeneralFilter(adapter.get()));
    bool shown = false;
    QObject::connect(adapter.get(), &IHostAdapter::showUI, [&shown] { shown = true; });
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("holding 3")));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(adapter->thumbnailSource(3, QSize()));

    peer.write("go\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 60000)) << peer.readAllStandardError().toStdString();
    // The host says so after its last block went out: it may come after the window.
    EXPECT_TRUE(waitUntilSaid(QStringLiteral("handed 3")));
    EXPECT_EQ(adapter->currentImageID(), 3);
    EXPECT_TRUE(adapter->thumbnailSource(3, QSize()));
}

// A show again while a clicked image's pixels are on their way, over the
// image shown sent anew: the show waits for that image's pixels on a worker,
// after the strip's read gave way, while the GUI thread goes on.
TEST_F(PluginImageSwitchTest, AShowDuringAStripFetchDoesNotHoldTheGuiThread)
{
    open(QStringLiteral("heldstrip"));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    int shows = 0;
    QObject::connect(adapter.get(), &IHostAdapter::showUI, [&shows] { ++shows; });

    ASSERT_TRUE(clickHeld(2));
    peer.write("show\n");
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("shown")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter->thumbnailSource(1, QSize()); }, 60000));
    EXPECT_TRUE(LoopTurns(20));
    EXPECT_EQ(shows, 0);

    peer.write("go\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows == 1; }, 60000)) << said().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(adapter->currentImageID(), 1);
    EXPECT_TRUE(adapter->thumbnailSource(1, QSize()));
    EXPECT_TRUE(waitUntilSaid(QStringLiteral("handed 1"), 2));
    EXPECT_EQ(said().count(QStringLiteral("handed 1")), 2);
    EXPECT_FALSE(said().contains(QStringLiteral("handed 2")));
}

// While the host takes its time over the clicked image's pixels the window
// goes on: the click returns, typing reaches the image still shown, and a
// second click wins over the first, whose pixels are never shown; the host
// hands the second image over whole and it is current at both ends.
TEST_F(PluginImageSwitchTest, TheWindowGoesOnWhileTheHostHandsPixelsOverAndTheLastClickWins)
{
    open(QStringLiteral("heldstrip"));
    ASSERT_EQ(adapter->currentImageID(), 1);
    ASSERT_EQ(shownHeight(), HeightOf(1));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    shownHeights.clear();
    hostSwitches.clear();

    ASSERT_TRUE(clickHeld(2));
    EXPECT_TRUE(dialog->isLoadingImage());
    EXPECT_EQ(adapter->currentImageID(), 1);
    EXPECT_TRUE(LoopTurns(3));
    typeWidth(QStringLiteral("1500"));
    EXPECT_EQ(shownHeight(), HeightOf(1));

    click(3);
    peer.write("go\n");
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 3"), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoadingImage(); }, 60000));
    EXPECT_EQ(adapter->currentImageID(), 3);
    EXPECT_EQ(shownHeight(), HeightOf(3));
    EXPECT_EQ(dialog->imageList->currentRow(), rowOf(3));
    EXPECT_EQ(shownHeights, (QList<int>{HeightOf(3)}));
    EXPECT_EQ(hostSwitches, (QList<int>{3}));
    EXPECT_FALSE(said().contains(QStringLiteral("handed 2")));
    EXPECT_GE(pane->stops, 1);
    // The edit stayed with the image it was typed on.
    EXPECT_EQ(parameterAsDouble(adapter->imageParameters(1), keys::Width), 1500.0);
    EXPECT_NE(parameterAsDouble(adapter->imageParameters(3), keys::Width), 1500.0);
}

// Clicked away from and back to while its pixels are on their way, an image
// is read whole once and ends current at both ends.
TEST_F(PluginImageSwitchTest, AnImageClickedAgainWhileOnItsWayEndsCurrent)
{
    open(QStringLiteral("heldstrip"));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    hostSwitches.clear();

    ASSERT_TRUE(clickHeld(2));
    click(3);
    click(2);
    peer.write("go\n");
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 2")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoadingImage(); }, 60000));
    EXPECT_EQ(adapter->currentImageID(), 2);
    EXPECT_EQ(shownHeight(), HeightOf(2));
    EXPECT_EQ(dialog->imageList->currentRow(), rowOf(2));
    EXPECT_EQ(hostSwitches, (QList<int>{2}));
    EXPECT_EQ(said().count(QStringLiteral("reading 2")), 1);
    EXPECT_EQ(said().count(QStringLiteral("handed 2")), 1);
    EXPECT_EQ(said().count(QStringLiteral("handed 3")), 1);
}

// Pixels read whole, their signal not yet taken, serve a second ask for
// them: the image is not read again.
TEST_F(PluginImageSwitchTest, PixelsReadButNotYetTakenAreNotReadAgain)
{
    open(QStringLiteral("heldstrip"));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    QList<int> fetchedIds;
    QObject::connect(adapter.get(), &RemoteHostAdapter::imageFetched,
                     [&fetchedIds](int id, bool handedOver) { fetchedIds.append(handedOver ? id : -id); });

    adapter->fetchAhead(2);
    // No event is taken meanwhile: the worker's result waits for its signal.
    while (!said().contains(QStringLiteral("handed 2")))
        ASSERT_TRUE(peer.waitForReadyRead(60000)) << said().join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    adapter->fetchAhead(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fetchedIds.isEmpty(); }, 60000));
    EXPECT_EQ(fetchedIds, (QList<int>{2}));
    EXPECT_EQ(said().count(QStringLiteral("reading 2")), 1);
    EXPECT_EQ(adapter->currentImageID(), 1);
}

// A click back to the image shown while another is on its way drops that
// one and leaves the shown image as it is: its typed size, its preview and
// its settings lists.
TEST_F(PluginImageSwitchTest, AClickBackToTheShownImageLeavesItAsItIs)
{
    open(QStringLiteral("heldstrip"));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    typeWidth(QStringLiteral("1500"));
    int const reloads = dialog->reloads, resets = pane->resets;
    hostSwitches.clear();
    shownHeights.clear();

    ASSERT_TRUE(clickHeld(2));
    click(1);
    EXPECT_FALSE(dialog->isLoadingImage());
    EXPECT_EQ(dialog->imageList->currentRow(), rowOf(1));
    EXPECT_EQ(dialog->reloads, reloads);
    EXPECT_EQ(pane->resets, resets);
    EXPECT_EQ(dialog->sizeView->widthField->text(), QStringLiteral("1500"));

    // The dropped read ends without a switch; a later click switches.
    peer.write("go\n");
    click(3);
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 3"), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoadingImage(); }, 60000));
    EXPECT_EQ(hostSwitches, (QList<int>{3}));
    EXPECT_EQ(shownHeights, (QList<int>{HeightOf(3)}));
    EXPECT_FALSE(said().contains(QStringLiteral("handed 2")));
}

// OK ends the window and the host's render follows, reading its current
// image on workers: a switch on its way is dropped at OK.
TEST_F(PluginImageSwitchTest, OkDropsASwitchOnItsWay)
{
    open(QStringLiteral("heldstrip"));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    hostSwitches.clear();
    // What only a run on files offers is not shown from a host.
    EXPECT_EQ(dialog->findChild<QToolButton*>(QStringLiteral("uploadButton")), nullptr);

    ASSERT_TRUE(clickHeld(2));
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isLoadingImage());
    EXPECT_EQ(adapter->currentImageID(), 1);

    // The dropped read ends before the next one starts.
    peer.write("go\n");
    adapter->fetchAhead(3);
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 3"), 2));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(hostSwitches.isEmpty());
    EXPECT_EQ(adapter->currentImageID(), 1);
    EXPECT_FALSE(said().contains(QStringLiteral("handed 2")));
}

// The upload's worker reads the host's current image: a switch on its way
// when the upload starts is dropped, the strip back on the image shown, and
// the held read's end switches nothing.
TEST_F(PluginImageSwitchTest, AnUploadDropsASwitchOnItsWay)
{
    qunsetenv("AMPLON_SHARING_KEY");
    open(QStringLiteral("heldstrip"));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    hostSwitches.clear();

    ASSERT_TRUE(clickHeld(2));
    bool inUpload = false;
    QTimer::singleShot(0, [&] {
        auto* upload = qobject_cast<ToFlickrDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(upload);
        inUpload = true;
        EXPECT_FALSE(dialog->isLoadingImage());
        EXPECT_EQ(dialog->imageList->currentRow(), rowOf(1));
        EXPECT_EQ(adapter->currentImageID(), 1);
        peer.write("go\n");
        upload->reject();
    });
    dialog->OnToFlickrClicked();
    EXPECT_TRUE(inUpload);

    click(3);
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 3"), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoadingImage(); }, 60000));
    EXPECT_EQ(hostSwitches, (QList<int>{3}));
    EXPECT_FALSE(said().contains(QStringLiteral("handed 2")));
    EXPECT_EQ(adapter->currentImageID(), 3);
}

// A host that refuses an image keeps the one it has current, and so does
// the window: as it opens (nothing shown yet, the host's image is shown),
// and later with the shown image's controls as they were, its preview
// started over and the settings lists showing its setting again.
TEST_F(PluginImageSwitchTest, AnImageTheHostRefusesLeavesItsCurrentImageShown)
{
    open(QStringLiteral("refusedimage"));
    EXPECT_TRUE(waitUntilSaid(QStringLiteral("refused 1")));
    EXPECT_EQ(dialog->imageList->count(), 3);
    expectShown(3);

    clickHandedOver(2);
    typeWidth(QStringLiteral("1500"));
    int const reloads = dialog->reloads, resets = pane->resets;
    hostSwitches.clear();

    click(1);
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("refused 1"), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoadingImage(); }, 60000));
    EXPECT_EQ(adapter->currentImageID(), 2);
    EXPECT_TRUE(hostSwitches.isEmpty());
    EXPECT_EQ(dialog->imageList->currentRow(), rowOf(2));
    EXPECT_EQ(shownHeight(), HeightOf(2));
    EXPECT_EQ(dialog->sizeView->widthField->text(), QStringLiteral("1500"));
    EXPECT_EQ(parameterAsDouble(general->currentParameters, keys::Width), 1500.0);
    EXPECT_EQ(dialog->reloads, reloads + 1);
    EXPECT_EQ(pane->resets, resets + 1);
}

// The host's own refusal of an image is its answer: where it lets images
// leave its run, the image leaves the batch and the strip, and the host's
// current image stays shown; where it does not (above), the image stays.
TEST_F(PluginImageSwitchTest, AnImageTheHostRefusesLeavesTheBatchWhereTheHostLetsIt)
{
    open(QStringLiteral("refusedremovable"));
    EXPECT_TRUE(waitUntilSaid(QStringLiteral("refused 1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->imageList->count() == 2; }, 60000));
    EXPECT_EQ(adapter->imageIDs(), (QList<int>{2, 3}));
    EXPECT_EQ(rowOf(1), -1);
    expectShown(3);

    // The others go on as before.
    clickHandedOver(2);
    EXPECT_EQ(dialog->imageList->count(), 2);
}

// One refusal may be the host's moment (its memory): an image refused once
// is asked for again, and served then it stays in the batch and the strip,
// with its settings. One refused twice over leaves (above).
TEST_F(PluginImageSwitchTest, AnImageTheHostRefusesOnceAndThenServesStays)
{
    open(QStringLiteral("refusedonce"));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("refused 1")));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoadingImage(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(said().count(QStringLiteral("refused 1")), 1);
    EXPECT_EQ(adapter->imageIDs(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(dialog->imageList->count(), 3);
    EXPECT_NE(rowOf(1), -1);
    // Its pixels came: clicked, it is shown.
    clickHandedOver(1);
    EXPECT_EQ(dialog->imageList->count(), 3);
}

// The host's 1200-pixel-wide images come to the crop preview 1024 wide, the
// rows in proportion (700, 650, 600 rows: 597, 555, 512), scaled on the
// pool: with the pool held the window shows the clicked image and goes on
// without its picture, which follows when the pool runs, from the pixels
// already handed over.
TEST_F(PluginImageSwitchTest, TheShownPictureIsScaledOnThePoolWhileTheWindowGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(openReadingTwoAhead());

    HeldThreadPool pool;
    click(2);
    EXPECT_EQ(adapter->currentImageID(), 2);
    EXPECT_EQ(shownHeight(), HeightOf(2));
    EXPECT_TRUE(LoopTurns(20));
    EXPECT_FALSE(dialog->cropPreview->hasPicture());

    pool.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictureSize() == QSize(1024, 555); }, 60000)) << pictureSize().height();
    EXPECT_FALSE(pool.releasedByWatchdog());
    EXPECT_EQ(said().count(QStringLiteral("reading 2")), 1);
}

// An image clicked while the shown one's picture waits for the pool wins:
// its picture is the one that stays.
TEST_F(PluginImageSwitchTest, ALaterImageWinsOverAPictureStillToBeScaled)
{
    ASSERT_NO_FATAL_FAILURE(openReadingTwoAhead());
    {
        HeldThreadPool pool;
        click(2);
        ASSERT_EQ(shownHeight(), HeightOf(2));
        click(3);
        EXPECT_FALSE(pool.releasedByWatchdog());
    }
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 3"), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoadingImage() && pictureSize() == QSize(1024, 512); }, 60000))
        << pictureSize().height();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shownHeight(), HeightOf(3));
    EXPECT_EQ(pictureSize(), QSize(1024, 512));
}

// The window closed while its picture waits for the pool: the scale ends
// without it and the host is served on.
TEST_F(PluginImageSwitchTest, TheWindowClosedWhileItsPictureWaitsForThePoolIsSafe)
{
    ASSERT_NO_FATAL_FAILURE(openReadingTwoAhead());
    {
        HeldThreadPool pool;
        click(2);
        ASSERT_EQ(adapter->currentImageID(), 2);
        dialog.reset();
        EXPECT_FALSE(pool.releasedByWatchdog());
    }
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::sendPostedEvents();
    adapter->fetchAhead(3);
    EXPECT_TRUE(waitUntilSaid(QStringLiteral("handed 3"), 2));
}

// The image shown without pixels held: they come over the link on a worker
// while the window goes on, then its picture is shown from that one read.
TEST_F(PluginImageSwitchTest, TheShownImageWithoutPixelsHeldIsReadWhileTheWindowGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("heldstrip"), Preview::None));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureSize() == QSize(1024, 597); }, 60000));

    ASSERT_TRUE(clickUnheld(2));
    EXPECT_EQ(shownHeight(), HeightOf(2));
    EXPECT_TRUE(LoopTurns(20));
    EXPECT_FALSE(dialog->cropPreview->hasPicture());

    peer.write("go\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictureSize() == QSize(1024, 555); }, 60000)) << pictureSize().height();
    EXPECT_EQ(adapter->currentImageID(), 2);
    EXPECT_TRUE(adapter->thumbnailSource(2, QSize()));
    EXPECT_TRUE(waitUntilSaid(QStringLiteral("handed 2")));
    EXPECT_EQ(said().count(QStringLiteral("reading 2")), 1);
    EXPECT_EQ(said().count(QStringLiteral("handed 2")), 1);
}

// An image clicked while the shown one's pixels are on their way wins: the
// read of those gives way and only the clicked image's picture is shown.
TEST_F(PluginImageSwitchTest, ALaterImageWinsOverTheShownImagesPixelsOnTheirWay)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("heldstrip"), Preview::None));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    ASSERT_TRUE(clickUnheld(2));

    click(3);
    peer.write("go\n");
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 3"), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoadingImage() && pictureSize() == QSize(1024, 512); }, 60000))
        << pictureSize().height();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(adapter->currentImageID(), 3);
    EXPECT_EQ(shownHeight(), HeightOf(3));
    EXPECT_EQ(pictureSize(), QSize(1024, 512));
    EXPECT_FALSE(said().contains(QStringLiteral("handed 2")));
}

// The window closed while the shown image's pixels are on their way: the
// read ends without it and the host is served on.
TEST_F(PluginImageSwitchTest, TheWindowClosedWhileItsPixelsAreOnTheirWayIsSafe)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("heldstrip"), Preview::None));
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 1")));
    ASSERT_TRUE(clickUnheld(2));

    dialog.reset();
    peer.write("go\n");
    ASSERT_TRUE(waitUntilSaid(QStringLiteral("handed 2")));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::sendPostedEvents();
    adapter->fetchAhead(3);
    EXPECT_TRUE(waitUntilSaid(QStringLiteral("handed 3"), 2));
}
