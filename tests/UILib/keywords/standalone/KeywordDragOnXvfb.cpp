// Keyword drags with the real pointer on a real X server of the test's own
// (Xvfb, moved by xdotool): a chip of the current keywords dropped on a set
// row of the set view adds its keyword to that set in the library, and the
// same payload dragged in from another process is refused. A process of its
// own: the display is chosen before the application starts, and the same
// program started again with LV_KEYWORD_DRAG_PEER is that other process.
#include "KeywordDrag.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordSetView.h"
#include "KeywordTestPaths.h"
#include "KeywordWidget.h"
#include "KeywordsExtendedWidget.h"
#include "SampleKeywordLibrary.h"
#include "UiGrab.h"
#include "VirtualPathsPoolPrivate.h"
#include "WaitFor.h"
#include "XvfbPeerDrag.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kPeerSize = 80;

// The other program drags a keyword of its own.
[[noreturn]] void runPeer()
{
    runDragPeer(kPeerSize, [] {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(KeywordDrag::MimeType),
                      KeywordDrag::payload(kw({ "Places", "Europe", "Rome" }), 2, QStringLiteral("All")));
        return data;
    }, Qt::CopyAction | Qt::MoveAction);
}

XvfbPeerDisplay& display()
{
    static XvfbPeerDisplay shown("LV_KEYWORD_DRAG_PEER", runPeer, { { 1024, 700 } });
    return shown;
}

[[maybe_unused]] const bool started = (display(), true);

// Counts the drags that reach a widget, taken or not.
class DragEntries : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter)
            ++count;
        return false;
    }
};

class KeywordDragOnXvfb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LV_REQUIRE_XVFB(display());
        sample = std::make_unique<SampleKeywordLibrary>();
        ASSERT_TRUE(sample->filled);
        manager = sample->manager.get();
        library = std::make_unique<KeywordsExtendedWidget>(QStringLiteral("Drag"));
        library->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        library->initialize(manager);
        library->setCurrentKeywords({ kw({ "Places", "Europe", "Rome" }) });
        library->setView(KeywordsExtendedWidget::SetsView);
        library->setGeometry(300, 40, 320, 560);
        library->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(library.get()));
        // The views show once the library is unfolded.
        auto* unfold = library->findChild<QPushButton*>(QStringLiteral("libraryButton"));
        ASSERT_NE(unfold, nullptr);
        if (!unfold->isChecked())
            QTest::mouseClick(unfold, Qt::LeftButton);
        library->setView()->expandAll();
        deliver();
        library->setView()->viewport()->installEventFilter(&entries);
    }

    void TearDown() override
    {
        if (pointer.state() != QProcess::NotRunning)
            pointer.waitForFinished(10000);
        library.reset();
        sample.reset();
    }

    static void deliver() { deliverKeywordEvents(); }

    QPoint colorsRow() const
    {
        KeywordSetView* view = library->setView();
        const QAbstractItemModel* model = view->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, 0);
            if (index.data().toString() == QStringLiteral("Colors"))
                return view->viewport()->mapToGlobal(view->visualRect(index).center());
        }
        return QPoint();
    }

    std::unique_ptr<SampleKeywordLibrary> sample;
    KeywordManager* manager = nullptr;
    std::unique_ptr<KeywordsExtendedWidget> library;
    DragEntries entries;
    QProcess pointer;
};

} // namespace

TEST_F(KeywordDragOnXvfb, ACurrentKeywordDroppedOnASetRowJoinsThatSet)
{
    KeywordWidget* rome = library->currentKeywords()->chipFor(kw({ "Places", "Europe", "Rome" }));
    ASSERT_NE(rome, nullptr);
    ASSERT_TRUE(rome->isVisible());
    const QPoint target = colorsRow();
    ASSERT_FALSE(target.isNull());
    EXPECT_FALSE(manager->keywordsOfSet(QStringLiteral("Colors")).contains(kw({ "Places", "Europe", "Rome" })));
    carryPointer(pointer, rome->mapToGlobal(rome->rect().center()), target);
    EXPECT_TRUE(waitFor([&] { return manager->keywordsOfSet(QStringLiteral("Colors")).contains(kw({ "Places", "Europe", "Rome" })); }, 10000));
    EXPECT_GE(entries.count, 1);
    // Done already, or about to be.
    ASSERT_TRUE(pointer.state() == QProcess::NotRunning || pointer.waitForFinished(10000));
    library->grab().save(UiGrab::keptPath(QStringLiteral("keyword-library-sets")));
    // Only that set took it.
    EXPECT_FALSE(manager->keywordsOfSet(QStringLiteral("Travel")).contains(kw({ "Places", "Europe", "Rome" })));
}

TEST_F(KeywordDragOnXvfb, AKeywordDraggedInFromAnotherProgramIsRefused)
{
    QSignalSpy added(library->setView(), &KeywordSetView::addKeywordsToSetRequested);
    QSignalSpy moved(library->setView(), &KeywordSetView::moveKeywordRequested);
    const QPoint target = colorsRow();
    ASSERT_FALSE(target.isNull());
    QProcess peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LV_KEYWORD_DRAG_PEER"), QStringLiteral("1"));
    peer.setProcessEnvironment(environment);
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.start(QCoreApplication::applicationFilePath(), QStringList());
    ASSERT_TRUE(peer.waitForStarted(10000));
    // The peer's square is up once the pointer finds a window at the corner.
    QTest::qWait(1500);
    carryPointer(pointer, QPoint(kPeerSize / 2, kPeerSize / 2), target);
    EXPECT_TRUE(waitFor([&] { return pointer.state() == QProcess::NotRunning; }, 15000));
    QTest::qWait(500);
    // The drag reached the view, which took nothing from it.
    EXPECT_GE(entries.count, 1);
    EXPECT_EQ(added.count() + moved.count(), 0);
    EXPECT_FALSE(manager->keywordsOfSet(QStringLiteral("Colors")).contains(kw({ "Places", "Europe", "Rome" })));
    // Its drag ended and it quit by itself.
    EXPECT_TRUE(peer.state() == QProcess::NotRunning || peer.waitForFinished(20000));
    EXPECT_EQ(peer.exitCode(), 0);
}
