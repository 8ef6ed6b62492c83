// What reaches the main window from outside: handed-over files and the
// application's events, which pass the window's filter first.
#include "FilterWindow.h"

#include "BaseGraphicsApplication.h"
#include "ContextGrabber.h"
#include "DebugConsole.h"
#include "EditParameterTable.h"
#include "FileGraphicsView.h"
#include "FileSingleGraphicsView.h"
#include "FolderView.h"
#include "FourCharCode.h"
#include "HeldThreadPool.h"
#include "HueSlider.h"
#include "IntSliderControl.h"
#include "KeySequenceCapture.h"
#include "KeySequencePopover.h"
#include "MetadataEditBar.h"
#include "PresetComboBox.h"
#include "NoticeTexts.h"
#include "OtherUsersLinks.h"
#include "OwnFile.h"
#include "SettledImport.h"
#include "ShortcutManager.h"
#include "SliderEditBox.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "UiInput.h"
#include "VideoPlayer.h"
#include "WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>
#include <QTimer>
#include <QSignalSpy>
#include <QAction>
#include <QShortcutEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <iostream>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Once a window stands, a string cell of any list opens a plain line edit
// on a double click, not Qt's editor that grows over the next cells.
TEST(FilterWindowCells, StringCellsAreEditedInAPlainLineEdit)
{
    FilterWindow window(nullptr, nullptr);
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), QStringLiteral("Keyword"));
    model.setData(model.index(0, 1), 7);
    QTableView view;
    view.setModel(&model);
    view.resize(300, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    UiInput::doubleClick(view.viewport(), view.visualRect(model.index(0, 0)).center());
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = view.viewport()->findChild<QLineEdit*>()) != nullptr; }));
    EXPECT_STREQ(editor->metaObject()->className(), "QLineEdit");
    EXPECT_EQ(editor->text(), QStringLiteral("Keyword"));
}

TEST(FilterWindowImport, HandedOverFilesFollowTheImportRules)
{
    QTemporaryDir root;
    const QString a = root.path() + QStringLiteral("/a");
    const QString b = root.path() + QStringLiteral("/b");
    ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
    for (const char* name : { "1.jpg", "2.CR2", "3.txt", "4.r3d" })
        touch(a + QLatin1Char('/') + QLatin1String(name));
    touch(b + QStringLiteral("/5.jpg"));
    touch(a + QStringLiteral("/run.LumivaneCommand"));
    ASSERT_TRUE(QFile::link(b, root.path() + QStringLiteral("/link")));
    const QString canonicalA = QDir(a).canonicalPath();

    struct Case
    {
        const char* what;
        QStringList files;
        bool isFolder;
        QString folder;
        QStringList imported;
        int commands;
    } cases[] = {
        { "a folder wins wherever it stands", { a + "/1.jpg", b }, true, QDir(b).canonicalPath(), {}, 0 },
        { "a link to a folder is no folder", { root.path() + "/link" }, false, QDir(root.path()).canonicalPath(), {}, 0 },
        { "the first file fixes the folder; other folders and unsupported files are passed over",
          { a + "/1.jpg", b + "/5.jpg", a + "/3.txt", a + "/2.CR2" }, false, canonicalA,
          { a + "/1.jpg", a + "/2.CR2" }, 0 },
        { "extensions in any case", { a + "/4.r3d" }, false, canonicalA, { a + "/4.r3d" }, 0 },
        { "a command file stops the import", { a + "/1.jpg", a + "/run.LumivaneCommand" }, false, canonicalA, {}, 1 },
        { "nothing", {}, false, QString(), {}, 0 },
    };
    for (const Case& c : cases) {
        const FilterWindow::ImportPlan plan = FilterWindow::importPlan(c.files);
        EXPECT_EQ(plan.isFolder, c.isFolder) << c.what;
        EXPECT_EQ(plan.folder, c.folder) << c.what;
        EXPECT_EQ(plan.files, c.imported) << c.what;
        EXPECT_EQ(plan.commands.size(), c.commands) << c.what;
    }
}

// The folder view that imports is not there yet: nothing is taken, and the
// user is told so.
TEST(FilterWindowImport, WithoutTheFolderViewAnImportFailsInTheOpen)
{
    QTemporaryDir root;
    touch(root.filePath(QStringLiteral("1.jpg")));
    touch(root.filePath(QStringLiteral("2.jpg")));
    touch(root.filePath(QStringLiteral("run.lumivaneCommand")));
    FilterWindow window(nullptr, nullptr);
    NotificationManager notices(nullptr);
    window.setNotificationManager(&notices);
    EXPECT_FALSE(importAndSettle(window, { root.filePath(QStringLiteral("1.jpg")), root.filePath(QStringLiteral("2.jpg")) }));
    EXPECT_EQ(shownNoticeTexts(notices), QStringList(QStringLiteral("2 file(s) not imported: this version has no folder view")));
    EXPECT_FALSE(importAndSettle(window, { root.path() }));
    EXPECT_EQ(shownNoticeTexts(notices),
              QStringList(QStringLiteral("The folder %1 was not imported: this version has no folder view")
                              .arg(QDir::toNativeSeparators(QDir(root.path()).canonicalPath()))));
    // Nothing to look at is refused at once.
    EXPECT_FALSE(window.importFiles({}));
    // A command file is taken; an empty one is refused with its reason, and
    // nothing else is imported.
    EXPECT_TRUE(importAndSettle(window, { root.filePath(QStringLiteral("run.lumivaneCommand")) }));
    const QStringList refused = shownNoticeTexts(notices);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.first().startsWith(QStringLiteral("run.lumivaneCommand was not run: it is no JSON")))
        << refused.first().toStdString();
    notices.closeAll();
}

// A list with nothing the window opens is refused, and the user is told:
// the answer comes after importFiles returned, so silence would read as taken.
TEST(FilterWindowImport, NothingToOpenIsRefusedInTheOpen)
{
    QTemporaryDir root;
    touch(root.filePath(QStringLiteral("notes.txt")));
    touch(root.filePath(QStringLiteral("list.txt")));
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("other")));
    touch(root.filePath(QStringLiteral("other/1.jpg")));
    const struct
    {
        const char* what;
        QStringList files;
        QString notice;
    } cases[] = {
        { "unsupported files only", { root.filePath("notes.txt"), root.filePath("list.txt") },
          QStringLiteral("Nothing was imported: none of the 2 item(s) is a folder or a picture this application opens") },
        { "the first file's folder fixes the import; a picture of another folder is passed over",
          { root.filePath("notes.txt"), root.filePath("other/1.jpg") },
          QStringLiteral("Nothing was imported: none of the 2 item(s) is a folder or a picture this application opens") },
    };
    FilterWindow window(nullptr, nullptr);
    NotificationManager notices(nullptr);
    window.setNotificationManager(&notices);
    for (const auto& c : cases) {
        EXPECT_FALSE(importAndSettle(window, c.files)) << c.what;
        EXPECT_EQ(shownNoticeTexts(notices), QStringList(c.notice)) << c.what;
        notices.closeAll();
    }
}

// The answer of importFiles rests on the names alone: a list that can hold
// nothing to take is refused at once, without the disk; any other goes to
// the pool to be looked at.
TEST(FilterWindowImport, NamesAloneDecideWhetherAListIsTaken)
{
    const struct
    {
        const char* what;
        QStringList files;
        bool taken;
    } cases[] = {
        { "text files only", { "/p/notes.txt", "/p/list.TXT" }, false },
        { "a document and a text file", { "/p/report.pdf", "/p/notes.txt" }, false },
        { "a picture among text files", { "/p/notes.txt", "/p/IMG_2.CR2" }, true },
        { "a picture's suffix in capitals", { "/p/IMG_3.JPG" }, true },
        { "a command file, the suffix in any case", { "/p/run.LUMIVANECOMMAND" }, true },
        { "a name no file type claims, perhaps a folder", { "/p/notes.txt", "/p/Holiday" }, true },
        { "a folder written with its slash", { "/p/notes.txt", "/p/photos.2024/" }, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterWindow::namesSomethingToImport(c.files), c.taken) << c.what;
}

// Text files handed over while every pool thread is held: refused before
// anything is looked at, and the user is told at once.
TEST(FilterWindowImport, AListOfTextFilesIsRefusedAtOnce)
{
    FilterWindow window(nullptr, nullptr);
    NotificationManager notices(nullptr);
    window.setNotificationManager(&notices);
    QSignalSpy settled(&window, &FilterWindow::importSettled);
    {
        HeldThreadPool held;
        EXPECT_FALSE(window.importFiles({ "/nowhere/notes.txt", "/nowhere/list.txt" }));
        EXPECT_EQ(shownNoticeTexts(notices),
                  QStringList(QStringLiteral(
                      "Nothing was imported: none of the 2 item(s) is a folder or a picture this application opens")));
    }
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(settled.isEmpty());
    notices.closeAll();
}

// A list taken at once but found on the pool to hold nothing reaches the
// user through the window's own hearing of importSettled, not before.
TEST(FilterWindowImport, ALaterRefusalIsToldWhenTheListSettles)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("other")));
    touch(root.filePath(QStringLiteral("notes.txt")));
    touch(root.filePath(QStringLiteral("other/1.jpg")));
    FilterWindow window(nullptr, nullptr);
    NotificationManager notices(nullptr);
    window.setNotificationManager(&notices);
    QSignalSpy settled(&window, &FilterWindow::importSettled);
    {
        HeldThreadPool held;
        EXPECT_TRUE(window.importFiles({ root.filePath("notes.txt"), root.filePath("other/1.jpg") }));
        EXPECT_TRUE(shownNoticeTexts(notices).isEmpty());
    }
    EXPECT_FALSE(waitForImportSettled(settled));
    EXPECT_EQ(shownNoticeTexts(notices),
              QStringList(QStringLiteral(
                  "Nothing was imported: none of the 2 item(s) is a folder or a picture this application opens")));
    notices.closeAll();
}

// Real pictures and a folder handed over while every pool thread is held:
// the window answers at once and keeps serving events, looks at nothing
// yet, and carries the lists out in the order they came once the pool runs.
TEST(FilterWindowImport, HandedOverFilesAreLookedAtOnThePoolAndCarriedOutInOrder)
{
    QTemporaryDir root;
    const QString photos = root.filePath(QStringLiteral("photos"));
    const QString card = root.filePath(QStringLiteral("card"));
    ASSERT_TRUE(QDir().mkpath(photos) && QDir().mkpath(card));
    for (const char* name : { "1.jpg", "2.tif" })
        ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                    { "-size", "32x24", "xc:#6080a0", photos + QLatin1Char('/') + QLatin1String(name) }),
                  0);
    FilterWindow window(nullptr, nullptr);
    NotificationManager notices(nullptr);
    window.setNotificationManager(&notices);
    QStringList seen;
    QObject::connect(&window, &FilterWindow::importSettled, [&](bool taken) {
        seen << QStringLiteral("%1: %2").arg(taken).arg(shownNoticeTexts(notices).join(QLatin1Char('|')));
    });
    {
        HeldThreadPool held;
        EXPECT_TRUE(window.importFiles({ photos + "/1.jpg", photos + "/2.tif", card }));
        EXPECT_TRUE(window.importFiles({ photos + "/2.tif", photos + "/1.jpg" }));
        bool turned = false;
        QTimer::singleShot(0, &window, [&turned] { turned = true; });
        EXPECT_TRUE(waitFor([&] { return turned; }));
        EXPECT_TRUE(seen.isEmpty());
        EXPECT_TRUE(shownNoticeTexts(notices).isEmpty());
    }
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }, 30000)) << seen.join(' ').toStdString();
    EXPECT_EQ(seen, (QStringList {
                        QStringLiteral("0: The folder %1 was not imported: this version has no folder view")
                            .arg(QDir::toNativeSeparators(QDir(card).canonicalPath())),
                        QStringLiteral("0: 2 file(s) not imported: this version has no folder view") }));
    notices.closeAll();
}

// A window closed while its files are looked at is not called back: the
// plan goes with it, and nothing is said about the files.
TEST(FilterWindowImport, APlanThatComesBackAfterTheWindowWentIsDropped)
{
    QTemporaryDir root;
    touch(root.filePath(QStringLiteral("1.jpg")));
    NotificationManager notices(nullptr);
    {
        HeldThreadPool held;
        auto window = std::make_unique<FilterWindow>(nullptr, nullptr);
        window->setNotificationManager(&notices);
        EXPECT_TRUE(window->importFiles({ root.filePath(QStringLiteral("1.jpg")) }));
        window.reset();
    }
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownNoticeTexts(notices).isEmpty());
}

TEST(FilterWindowImport, OnlyLocalFilesAreTakenFromADrop)
{
    FilterWindow window(nullptr, nullptr);
    const auto enter = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QApplication::sendEvent(&window, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(enter({ QUrl(QStringLiteral("https://example.org/a.jpg")) }));
    EXPECT_TRUE(enter({ QUrl(QStringLiteral("https://example.org/a.jpg")), QUrl::fromLocalFile("/tmp/b.jpg") }));
    // No local file, nothing to import.
    EXPECT_FALSE(window.urlsDropped({ QUrl(QStringLiteral("ftp://example.org/c.jpg")) }));
}

// A drag's files are looked at as it enters the window: one with nothing
// the window opens is refused while it moves and when it is dropped, and
// nothing is said or taken; one with a picture or a folder is taken.
TEST(FilterWindowImport, ADropOfNothingToOpenIsRefused)
{
    QTemporaryDir root;
    touch(root.filePath(QStringLiteral("notes.txt")));
    touch(root.filePath(QStringLiteral("list.txt")));
    touch(root.filePath(QStringLiteral("1.jpg")));
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("photos")));
    const struct
    {
        const char* what;
        QStringList files;
        bool taken;
    } cases[] = {
        { "unsupported files only", { root.filePath("notes.txt"), root.filePath("list.txt") }, false },
        { "a picture", { root.filePath("1.jpg") }, true },
        { "a folder", { root.filePath("photos") }, true },
    };
    FilterWindow window(nullptr, nullptr);
    NotificationManager notices(nullptr);
    window.setNotificationManager(&notices);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : c.files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QSignalSpy settled(&window, &FilterWindow::importSettled);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        EXPECT_TRUE(enter.isAccepted());
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::processEvents();
        QDragMoveEvent move(QPoint(8, 8), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
        EXPECT_EQ(move.isAccepted(), c.taken);
        QDropEvent drop(QPointF(8, 8), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(&window, &drop);
        EXPECT_EQ(drop.isAccepted(), c.taken);
        if (c.taken) {
            EXPECT_TRUE(settled.count() == 1 || settled.wait(30000));
        } else {
            QTest::qWait(200);
            EXPECT_EQ(settled.count(), 0);
            EXPECT_TRUE(shownNoticeTexts(notices).isEmpty());
        }
        notices.closeAll();
    }
}

class FilterWindowEvents : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        while (model_.rowCount() > 0)
            model_.removeMediaItemAt(model_.index(0, 0));
        for (const char* name : { "1.jpg", "2.jpg", "3.jpg" }) {
            auto item = makeItem(QStringLiteral("/events/"), QLatin1String(name));
            item->setFilled(true);
            model_.appendMediaItem(item);
        }
        window_.setMediaItemsModel(&model_);
        model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    int currentRow() const { return model_.selectionModel()->currentIndex().row(); }

    // Sent to the application, as the window system delivers it.
    bool press(QObject* to, int key, bool repeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return send(QEvent::KeyPress, to, key, repeat, modifiers);
    }
    bool release(QObject* to, int key, bool repeat = false)
    {
        return send(QEvent::KeyRelease, to, key, repeat, Qt::NoModifier);
    }
    // Whether the event came back accepted; the filter's "consumed" leaves
    // a key event accepted without any receiver seeing it.
    bool send(QEvent::Type type, QObject* to, int key, bool repeat, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        QApplication::sendEvent(to, &event);
        return event.isAccepted();
    }
    static bool showingOriginal() { return BaseGraphicsApplication::app()->isShowOriginalActivated(); }

    SimpleMediaItemsModel model_;
    FilterWindow window_ { nullptr, nullptr };
};

TEST_F(FilterWindowEvents, ArrowsStepThroughTheImagesOncePerThrottleWhileHeld)
{
    press(&window_, Qt::Key_Right);
    EXPECT_EQ(currentRow(), 1);
    // Held: the repeats within 150 ms do nothing.
    press(&window_, Qt::Key_Right, true);
    press(&window_, Qt::Key_Right, true);
    EXPECT_EQ(currentRow(), 1);
    QTest::qWait(200);
    press(&window_, Qt::Key_Right, true);
    EXPECT_EQ(currentRow(), 2);
    // Stops at the end; Up goes back.
    QTest::qWait(200);
    press(&window_, Qt::Key_Down);
    EXPECT_EQ(currentRow(), 2);
    QTest::qWait(200);
    press(&window_, Qt::Key_Up);
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(model_.selectionModel()->selectedIndexes().size(), 1);

    // Typed into a field, the arrow moves the text cursor, not the image.
    QLineEdit field(&window_);
    field.setText(QStringLiteral("abc"));
    field.show();
    field.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
    QTest::qWait(200);
    QTest::keyClick(&field, Qt::Key_Left);
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(field.cursorPosition(), 2);
}

// Counts the key presses that reach the object.
class KeyPressCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

// A key held in the folder tree (typing to find a folder) reaches the tree
// with every repeat; elsewhere the repeats within 150 ms are held back.
TEST_F(FilterWindowEvents, KeysHeldInTheFolderTreeAreNotThrottled)
{
    FolderView tree(nullptr, nullptr, nullptr, &window_);
    tree.show();
    tree.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.hasFocus(); }));
    KeyPressCounter counter;
    tree.installEventFilter(&counter);
    QTest::qWait(200);
    press(&tree, Qt::Key_A);
    press(&tree, Qt::Key_A, true);
    press(&tree, Qt::Key_A, true);
    EXPECT_EQ(counter.presses, 3);

    // The same keys held over a plain button: one press and no repeats.
    QPushButton button(QStringLiteral("plain"), &window_);
    button.show();
    button.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.hasFocus(); }));
    KeyPressCounter buttonCounter;
    button.installEventFilter(&buttonCounter);
    QTest::qWait(200);
    press(&button, Qt::Key_A);
    press(&button, Qt::Key_A, true);
    press(&button, Qt::Key_A, true);
    EXPECT_EQ(buttonCounter.presses, 1);
}

TEST_F(FilterWindowEvents, TabTogglesTheLatchesButNotInAField)
{
    QSignalSpy latches(&window_, &FilterWindow::toggleLatches);
    press(&window_, Qt::Key_Tab);
    press(&window_, Qt::Key_Backtab, false, Qt::ShiftModifier);
    EXPECT_EQ(latches.count(), 2);
    press(&window_, Qt::Key_Tab, false, Qt::ControlModifier);
    EXPECT_EQ(latches.count(), 2);
}

TEST_F(FilterWindowEvents, TheWheelOverAComboBoxLeavesItAndQuittingAsksTheWindow)
{
    QComboBox choices(&window_);
    choices.addItems({ QStringLiteral("one"), QStringLiteral("two") });
    choices.show();
    QWheelEvent wheel(QPointF(5, 5), choices.mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&choices, &wheel);
    EXPECT_EQ(choices.currentIndex(), 0);

    // A close of the application does not quit: the window's cancel decides.
    window_.setBackgroundWork({});
    QSignalSpy closed(&window_, &FilterWindow::mainWindowClosed);
    QCloseEvent close;
    QApplication::sendEvent(qApp, &close);
    EXPECT_FALSE(close.isAccepted());
    ASSERT_TRUE(closed.wait(2000));
    EXPECT_TRUE(window_.wasRejected());
}

TEST_F(FilterWindowEvents, SpaceAndBackslashShowTheOriginalWhileHeldButNotInAField)
{
    QSignalSpy changes(BaseGraphicsApplication::app(), &BaseGraphicsApplication::ShowOriginalActivatedChanged);
    for (int key : { Qt::Key_Space, Qt::Key_Backslash }) {
        press(&window_, key);
        EXPECT_TRUE(showingOriginal()) << key;
        // Held: the repeats change nothing.
        QTest::qWait(200);
        press(&window_, key, true);
        release(&window_, key, true);
        EXPECT_TRUE(showingOriginal()) << key;
        release(&window_, key);
        EXPECT_FALSE(showingOriginal()) << key;
    }
    EXPECT_EQ(changes.count(), 4);

    // Typed into a field, Space is a character; in a slider's number box it
    // still shows the original.
    QLineEdit field(&window_);
    field.show();
    field.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
    QTest::keyClick(&field, Qt::Key_Space);
    EXPECT_EQ(field.text(), QStringLiteral(" "));
    EXPECT_FALSE(showingOriginal());
    EXPECT_TRUE(window_.isTyping());
    SliderEditBox box(&window_);
    box.show();
    box.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.hasFocus(); }));
    QTest::qWait(200);
    press(&box, Qt::Key_Space);
    EXPECT_TRUE(showingOriginal());
    // Leaving the program with Space held puts the edit back.
    QEvent away(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &away);
    EXPECT_FALSE(showingOriginal());
}

// The card-copy views take Space for checking files: it is theirs, as a
// field's characters are, and shows no original.
class SpaceCountingFileView : public FileGraphicsView
{
public:
    using FileGraphicsView::FileGraphicsView;
    int spaces = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Space)
            ++spaces;
        else
            FileGraphicsView::keyPressEvent(event);
    }
};

TEST_F(FilterWindowEvents, SpaceInTheCardCopyViewsChecksFilesAndShowsNoOriginal)
{
    SpaceCountingFileView grid(&window_);
    FileSingleGraphicsView single(&window_);
    QSignalSpy toggled(&single, &FileSingleGraphicsView::toggleCurrent);
    struct Case
    {
        const char* what;
        QGraphicsView* view;
        std::function<int()> checks;
    } cases[] = {
        { "grid of the card's files", &grid, [&] { return grid.spaces; } },
        { "one file shown large", &single, [&] { return int(toggled.count()); } },
    };
    for (const Case& c : cases) {
        c.view->show();
        c.view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.view->hasFocus(); })) << c.what;
        QTest::qWait(200);
        press(c.view, Qt::Key_Space);
        EXPECT_FALSE(showingOriginal()) << c.what;
        release(c.view, Qt::Key_Space);
        EXPECT_EQ(c.checks(), 1) << c.what;
        c.view->hide();
    }
}

// A window whose preview edit bar shows a video's transport.
class WindowShowingAVideo : public FilterWindow
{
public:
    WindowShowingAVideo() : FilterWindow(nullptr, nullptr)
    {
        auto* cell = new QStandardItem;
        cell->setData(QStringLiteral("/clips/a.mp4"), VideoPlayer::kFilePathRole);
        cell->setData(VideoPlayer::kVideoFileType, VideoPlayer::kFileTypeRole);
        clips_.appendRow(cell);
        bar_.initialize(&player_, &clipSelection_);
        clipSelection_.setCurrentIndex(clips_.index(0, 0), QItemSelectionModel::NoUpdate);
        bar_.setMode(1);
    }
    QToolButton* playButton() const { return bar_.findChild<QToolButton*>(QStringLiteral("playButton")); }

protected:
    MetadataEditBar* previewEditBar() const override { return const_cast<MetadataEditBar*>(&bar_); }

private:
    QStandardItemModel clips_;
    QItemSelectionModel clipSelection_ { &clips_ };
    VideoPlayer player_ { &clips_, &clipSelection_ };
    MetadataEditBar bar_;
};

// With a video shown Space plays or pauses it instead of showing the original.
TEST(FilterWindowVideoKeys, SpacePlaysAShownVideoInsteadOfShowingTheOriginal)
{
    WindowShowingAVideo window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QToolButton* play = window.playButton();
    ASSERT_NE(play, nullptr);
    QSignalSpy clicks(play, &QToolButton::clicked);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(BaseGraphicsApplication::app()->isShowOriginalActivated());
}

// Up and Down in a focused preset box step its presets, and no arrow steps
// the images.
TEST_F(FilterWindowEvents, UpAndDownInAPresetBoxStepItsPresets)
{
    QMenu presets;
    QAction* first = presets.addAction(QStringLiteral("Soft"));
    QAction* second = presets.addAction(QStringLiteral("Hard"));
    PresetComboBox box(&window_);
    box.addItem(QStringLiteral("Soft"));
    box.setMenu(&presets);
    box.setCurrentAction(first);
    box.show();
    box.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.hasFocus(); }));
    QSignalSpy moved(&box, &PresetComboBox::movetoItem);
    QTest::keyClick(&box, Qt::Key_Down);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.first().at(0).value<QAction*>(), second);
    EXPECT_EQ(currentRow(), 0);
    QTest::qWait(200);
    for (Qt::Key key : { Qt::Key_Right, Qt::Key_Left })
        QTest::keyClick(&box, key);
    EXPECT_EQ(currentRow(), 0);
}

// No arrow on a focused choice box, spin box or field steps the images.
TEST_F(FilterWindowEvents, AFocusedChoiceSpinOrFieldKeepsEveryArrow)
{
    QComboBox closed(&window_);
    closed.addItems({ QStringLiteral("Soft"), QStringLiteral("Hard") });
    QComboBox editable(&window_);
    editable.setEditable(true);
    editable.addItems({ QStringLiteral("Soft"), QStringLiteral("Hard") });
    QSpinBox spin(&window_);
    spin.setRange(0, 10);
    spin.setValue(5);
    QDoubleSpinBox doubleSpin(&window_);
    QLineEdit field(QStringLiteral("abc"), &window_);
    const QList<QWidget*> controls = { &closed, &editable, &spin, &doubleSpin, &field };
    for (QWidget* control : controls) {
        control->move(10, 10);
        control->show();
        control->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == control->focusProxy()
                                              || control->hasFocus(); }));
        for (Qt::Key key : { Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up }) {
            QTest::qWait(200);
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_EQ(currentRow(), 0) << control->metaObject()->className() << " key " << key;
        }
        control->hide();
    }
    EXPECT_EQ(spin.value(), 5);
}

// While a shortcut is recorded, Space is the key being recorded.
TEST_F(FilterWindowEvents, SpaceGoesToAShortcutBeingRecorded)
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    // Registered once a process; a second run finds it taken.
    shortcuts->addAction(QStringLiteral("spaceRecorded"), QStringLiteral("Space Recorded"), QKeySequence());
    KeySequencePopover popover(shortcuts, QStringLiteral("spaceRecorded"), &window_);
    QKeySequence pending;
    bool original = true;
    QTimer::singleShot(100, &popover, [&] {
        QTest::keyClick(popover.capture(), Qt::Key_Space);
        pending = popover.capture()->pendingSequence();
        original = showingOriginal();
        popover.hide();
    });
    popover.exec(QRect(100, 100, 200, 20));
    EXPECT_EQ(pending, QKeySequence(Qt::Key_Space));
    EXPECT_FALSE(original);
}

TEST_F(FilterWindowEvents, ArrowsGoToTheWidgetThatClaimedThem)
{
    QObject owner;
    auto* grabber = new ContextGrabber(nullptr, QStringLiteral("Arrows"), &owner);
    grabber->grab();
    QSignalSpy requested(grabber, &ContextGrabber::actionRequested);
    press(&window_, Qt::Key_Right);
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toInt(), int(Qt::Key_Right));
    EXPECT_EQ(currentRow(), 0);
    grabber->release();
    QTest::qWait(200);
    press(&window_, Qt::Key_Right);
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(requested.count(), 1);
}

// One line a key event of the native window and a shortcut, after a date
// line; a modifier alone is written as the modifier, and nothing typed into
// a password field is written.
TEST_F(FilterWindowEvents, TheKeystrokeLogHoldsOneLineAnEventAndNoPasswords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lumivane_key.log"));
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    window_.setKeystrokeLog(true, path);
    QWindow* native = window_.windowHandle();
    ASSERT_TRUE(native);
    window_.setFocus();
    press(native, Qt::Key_A, false, Qt::ControlModifier);
    QTest::qWait(200);
    press(native, Qt::Key_A, true, Qt::ControlModifier);
    release(native, Qt::Key_A);
    // The window system sends Shift's press with the state before it; the
    // event then reports Shift held.
    press(native, Qt::Key_Shift);
    // Events of widgets are the native window's events once more.
    press(&window_, Qt::Key_B);
    QAction exportAction(QStringLiteral("Export"));
    QShortcutEvent shortcut(QKeySequence(QStringLiteral("Ctrl+E")), 1);
    QApplication::sendEvent(&exportAction, &shortcut);
    QLineEdit secret(&window_);
    secret.setEchoMode(QLineEdit::Password);
    secret.show();
    secret.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return secret.hasFocus(); }));
    press(native, Qt::Key_S);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(lines.at(0).startsWith(QLatin1Char('[')));
    EXPECT_EQ(lines.mid(1), QStringList({ QStringLiteral("[pressed ] Ctrl+A"), QStringLiteral("[repeated] Ctrl+A"),
                                          QStringLiteral("[released] A"), QStringLiteral("[pressed ] Shift"),
                                          QStringLiteral("[shortcut] Ctrl+E \"Export\"") }));
    window_.setKeystrokeLog(false, path);
}

// The keystroke log is written only as the user's own file: a link or
// another user's file in its place is set aside and told, never written
// through.
TEST_F(FilterWindowEvents, TheKeystrokeLogNeverWritesThroughALinkOrAnotherUsersFile)
{
    struct Case
    {
        const char* name;
        bool link;
    } const cases[] = {
        {"a link at the log's name", true},
        {"another user's file at the log's name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.link && !OtherUsersLinks::canPlayAnotherUser()) {
            std::cout << "skipped: " << OtherUsersLinks::skipReason() << '\n';
            continue;
        }
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("victim"));
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("victim's");
        }
        const QString path = dir.filePath(QStringLiteral("lumivane_key.log"));
        if (c.link)
            ASSERT_TRUE(QFile::link(victim, path));
        else
            ASSERT_TRUE(QFile::copy(victim, path) && OtherUsersLinks::giveAway(path));
        const int told = OwnFile::setAsideThisRun().size();
        window_.setKeystrokeLog(true, path);
        QWindow* native = window_.windowHandle();
        ASSERT_TRUE(native);
        window_.setFocus();
        press(native, Qt::Key_A);
        window_.setKeystrokeLog(false, QString());

        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("victim's"));
        EXPECT_EQ(OwnFile::setAsideThisRun().size(), told + 1);
        EXPECT_TRUE(OwnFile::problem(path).isEmpty());
        QFile log(path);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
        EXPECT_TRUE(log.readAll().contains("[pressed ] A"));
    }
}

TEST_F(FilterWindowEvents, ZoomCommandsReachThePreviewOnlyWithACurrentImage)
{
    auto* pages = window_.findChild<QStackedWidget*>(QStringLiteral("centralPages"));
    ASSERT_TRUE(pages);
    EXPECT_TRUE(window_.isGrid());
    EXPECT_FALSE(window_.switchToGrid());

    model_.selectionModel()->clear();
    window_.ZoomFit(false);
    window_.ZoomOneToOne();
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::GridPage));
    model_.selectionModel()->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::ClearAndSelect);
    window_.ZoomFit(true);
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
    EXPECT_FALSE(window_.gridAction()->isChecked());
    // The getting-started page stays where it is.
    pages->setCurrentIndex(FilterWindow::GetStartedPage);
    window_.ZoomOneToOne();
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::GetStartedPage));

    // At scale 1 only "1:1" is checked, in between neither (1 - 0.99999999 =
    // 1e-8 is within 1e-7 of 1).
    const struct
    {
        double scale;
        bool oneToOne;
    } steps[] = { { 1.0, true }, { 0.5, false }, { 0.99999999, true }, { 1.000001, false } };
    for (const auto& step : steps) {
        window_.ZoomStepped(step.scale);
        EXPECT_FALSE(window_.fitAction()->isChecked()) << step.scale;
        EXPECT_EQ(window_.oneToOneAction()->isChecked(), step.oneToOne) << step.scale;
    }
}

TEST_F(FilterWindowEvents, EscapeClosesTheMenuThenGoesBackToTheGridButNotFromAField)
{
    window_.ZoomFit(false);
    ASSERT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));

    QLineEdit field(&window_);
    field.show();
    field.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
    window_.backOut();
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
    field.hide();
    window_.setFocus();

    QMenu menu(&window_);
    menu.addAction(QStringLiteral("One"));
    menu.popup(window_.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
    window_.backOut();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));

    // The key itself, through the window's shortcut.
    QTest::keyClick(&window_, Qt::Key_Escape);
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::GridPage));
    EXPECT_TRUE(window_.gridAction()->isChecked());
}

// Escape on the active console closes it; while it breaks on assertions it
// stays, and the key goes on to the window's later rules (the grid).
TEST_F(FilterWindowEvents, EscapeClosesTheActiveConsoleUnlessItBreaksOnAssertions)
{
    if (!DebugConsole::instance())
        DebugConsole::create();
    DebugConsole* console = DebugConsole::instance();
    ASSERT_NE(console, nullptr);
    auto* breakBox = console->findChild<QCheckBox*>(QStringLiteral("breakOnAssertCheckBox"));
    ASSERT_NE(breakBox, nullptr);
    const bool wasBreaking = breakBox->isChecked();

    for (const bool breaking : { true, false }) {
        SCOPED_TRACE(breaking ? "breaking" : "not breaking");
        window_.ZoomFit(false);
        ASSERT_EQ(window_.centralPage(), int(FilterWindow::PreviewPage));
        breakBox->setChecked(breaking);
        DebugConsole::showConsole(true, false);
        console->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(console));
        QTest::keyClick(console, Qt::Key_Escape);
        EXPECT_EQ(console->isVisible(), breaking);
        EXPECT_EQ(window_.centralPage(), int(breaking ? FilterWindow::GridPage : FilterWindow::PreviewPage));
    }
    // The window's own Escape is untouched while the console is not active.
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    window_.ZoomFit(false);
    QTest::keyClick(&window_, Qt::Key_Escape);
    EXPECT_EQ(window_.centralPage(), int(FilterWindow::GridPage));
    breakBox->setChecked(wasBreaking);
    console->close();
}

TEST_F(FilterWindowEvents, AMenuTheMouseMovesIntoIsFollowedUntilItCloses)
{
    QSignalSpy shown(&window_, &FilterWindow::menuShown);
    QSignalSpy hidden(&window_, &FilterWindow::menuHidden);
    auto* menu = new QMenu(&window_);
    menu->addAction(QStringLiteral("One"));
    menu->popup(window_.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&window_, &leave);
    QApplication::sendEvent(&window_, &leave);
    EXPECT_EQ(window_.monitoredMenu(), menu);
    EXPECT_EQ(shown.count(), 1);
    menu->hide();
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(window_.monitoredMenu(), nullptr);
    // A followed menu that goes away is no longer followed.
    menu->popup(window_.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }));
    window_.trackMonitoredMenu(menu);
    delete menu;
    EXPECT_EQ(window_.monitoredMenu(), nullptr);
    EXPECT_EQ(hidden.count(), 2);
}

// Steps 1, 5 and 15 (Alt, none, Shift): outside the grid Up and Down step
// the slider under the mouse; on the grid they move through the images.
TEST_F(FilterWindowEvents, UpAndDownStepTheSliderUnderTheMouseOutsideTheGrid)
{
    auto* slider = new IntSliderControl(fourCharCode("TsAm"), QStringLiteral("Amount"), QString(), -100, 100, -1);
    slider->setParent(&window_);
    slider->setGeometry(20, 20, 300, 40);
    slider->setStepSizes(1, 5, 15);
    slider->show();
    window_.setFocus();
    QCursor::setPos(slider->mapToGlobal(slider->rect().center()));
    ASSERT_EQ(QApplication::widgetAt(QCursor::pos()) ? QApplication::widgetAt(QCursor::pos())->window() : nullptr,
              &window_);
    QSignalSpy changed(slider, &ParameterControl::ValueChanged);

    press(&window_, Qt::Key_Down);
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(changed.count(), 0);

    window_.ZoomFit(false);
    QTest::qWait(200);
    press(&window_, Qt::Key_Down);
    press(&window_, Qt::Key_Up, false, Qt::AltModifier);
    press(&window_, Qt::Key_Up, false, Qt::ShiftModifier);
    EXPECT_EQ(currentRow(), 1);
    QList<int> values;
    for (const QList<QVariant>& signal : changed)
        values << signal.at(1).toInt();
    EXPECT_EQ(values, QList<int>({ -5, -4, 11 }));
}

// The hue strip under the pointer takes Up and Down outside the grid: 10,
// 2 with Alt and 30 with Shift, round the circle; on the grid they move
// through the images.
TEST_F(FilterWindowEvents, UpAndDownStepTheHueUnderTheMouseOutsideTheGrid)
{
    auto* hue = new HueSlider(&window_);
    hue->setRange(0, 359);
    hue->setValue(355);
    hue->setGeometry(20, 80, 300, 30);
    hue->show();
    window_.setFocus();
    UiInput::enter(hue, hue->rect().center());
    QSignalSpy changed(hue, &QAbstractSlider::valueChanged);

    press(&window_, Qt::Key_Down);
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(changed.count(), 0);

    window_.ZoomFit(false);
    QTest::qWait(200);
    press(&window_, Qt::Key_Up);
    press(&window_, Qt::Key_Down, false, Qt::AltModifier);
    press(&window_, Qt::Key_Down, false, Qt::ShiftModifier);
    EXPECT_EQ(currentRow(), 1);
    QList<int> values;
    for (const QList<QVariant>& signal : changed)
        values << signal.at(0).toInt();
    EXPECT_EQ(values, QList<int>({ 5, 353, 325 }));
    UiInput::leave(hue);
}

} // namespace
