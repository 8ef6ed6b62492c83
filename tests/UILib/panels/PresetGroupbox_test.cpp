// The preset group box over real ".r1o" files in temporary factory and user
// folders: entries, the menu, applying and hover, changed-state tracking and
// saving, renaming and deleting user presets.
#include "BackgroundComputation.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "LvMessageBox.h"
#include "PresetComboBox.h"
#include "PresetGroupbox.h"
#include "PresetGroupboxDialogs.h"
#include "SettingsManager.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QStyleOptionGroupBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

namespace {

// The box's own key. Its value is an entry text such as "Factory: Warm", and the recorded signals
// print the key as PRvi.
constexpr int kKey = fourCharCode("PRvi");
// Only EXva and EXvs get a slider in makeBox(), so these are the keys the box controls there.
// Tests add EXrn as a value without a slider to see that it is left alone.
constexpr int kAmount = fourCharCode("EXva");
constexpr int kSize = fourCharCode("EXvs");
// Serves twice: as the folder name below the factory and user folders, and as the set name given
// to the boxes and, by default, written into the preset files.
const QString kSet = QStringLiteral("Vignette");

// Applies what the box and its controls send, like the editing window.
class Window : public EditWindowServices
{
public:
    void registerParameterControl(ParameterControl*, bool) override {}
    // Keeps a copy of the parameters for endParameterPreview() to put back. The text added to
    // calls lets a test check that the begin comes before the end.
    void beginParameterPreview() override
    {
        calls << QStringLiteral("begin");
        beforePreview = current;
    }
    // With restoresItself off, hovered values stay in current and the box has to send the saved
    // ones again. With it on, current is already back when this returns, and the box should have
    // nothing left to send.
    void endParameterPreview() override
    {
        calls << QStringLiteral("end");
        if (restoresItself)
            current = beforePreview;
    }
    void acceptParameterPreview() override {}
    MediaParams currentParameters() const override { return current; }
    // Stores the flag among the parameters, where currentParameters() hands it back to the box,
    // and also logs the call, so a test can tell an untouched flag from one set to the same value.
    void setSettingModified(bool modified) override
    {
        calls << QStringLiteral("modified %1").arg(modified ? "true" : "false");
        current.setValue(EditKey::SettingModified, modified);
    }
    void showUIActionNotification(const QString&, int) override {}
    // Tests switch undoing by hand to make a slider change look like one that comes from an undo
    // or redo.
    bool undoRedoInProgress() const override { return undoing; }

    MediaParams current, beforePreview;
    bool restoresItself = false;
    QStringList calls;
    bool undoing = false;
};

// Plays the user's part: it records what the box offers and answers at once with prepared values,
// so no dialog has to be shown.
class Dialogs : public PresetGroupboxDialogs
{
public:
    bool editDetails(QWidget*, const QStringList& categories, QString& name, QString& category,
                     QString& description) override
    {
        // Recorded before the answer is written, because name, category and description are
        // references and the assignments below overwrite what the box passed in.
        offered = QStringList{name, category, description};
        offeredCategories = categories;
        if (!accept)
            return false;
        // value() gives an empty string for an index the list does not have, so a short or empty
        // answer acts like fields left blank. A declined dialog returns earlier and leaves the
        // three strings as they came.
        name = answer.value(0);
        category = answer.value(1);
        description = answer.value(2);
        return true;
    }
    bool confirmReplace(QWidget*, const QString&, const QString&) override { return true; }
    // Removes the file outright instead of moving it to the trash. Only the file name is kept, so
    // expectations do not depend on the temporary folder, and it is noted even when the removal
    // fails.
    bool deleteFile(QWidget*, const QString& path) override
    {
        deleted << QFileInfo(path).fileName();
        return QFile::remove(path);
    }

    QStringList offered, offeredCategories, answer;
    QStringList deleted;
    bool accept = true;
};

// gtest makes a new fixture for each test, so the folders, library, window and dialogs start
// fresh. The program-wide pointers to the library and the dialogs are set in SetUp() and have to
// be cleared again in TearDown().
class PresetGroupboxTest : public ::testing::Test
{
protected:
    // Fills the program's key table once for the whole suite; the key exclusion test reads its
    // list of keys from it.
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test writes presets to a
        // folder that was never made.
        ASSERT_TRUE(root_.isValid());
        factory_ = root_.filePath(QStringLiteral("factory"));
        user_ = root_.filePath(QStringLiteral("user"));
        QDir().mkpath(factory_ + QLatin1Char('/') + kSet);
        QDir().mkpath(user_ + QLatin1Char('/') + kSet);
        library_ = std::make_unique<SettingsManager>(factory_, user_);
        // Hands over a plain pointer while library_ keeps the ownership. It has to be in place
        // before a box is made, since a box starts its listing on construction.
        SettingsManager::setInstance(library_.get());
        PresetGroupboxDialogs::install(&dialogs_);
    }

    // The order matters. The box goes first, then the pool is drained while the folders and the
    // library still exist, and then queued events are delivered with no box left to receive them.
    // Only after that are the shared pointers cleared, before the members they point to are
    // destroyed.
    void TearDown() override
    {
        box_.reset();
        BackgroundComputation::threadPool()->waitForDone(10000);
        QCoreApplication::processEvents();
        PresetGroupboxDialogs::install(nullptr);
        SettingsManager::setInstance(nullptr);
        // The answerers installed by tests capture the test's locals by reference, and those are
        // gone by now, so none may stay behind for the next test.
        LvMessageBox::setAnswerer({});
    }

    // A preset of the set; returns its path.
    QString writePreset(bool user, const QString& fileName, const QString& name, const QString& category,
                        QHash<int, QVariant> values, const QString& set = kSet)
    {
        // The values are set first and the name, category and description after them. The
        // description is derived from the name: "Warm" gets "About Warm", which the tooltip and
        // rename tests expect.
        MediaParams params;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            params.setValue(it.key(), it.value());
        params.setSettingInfo(name, category, QStringLiteral("About %1").arg(name));
        // The folder is kSet even when another set is passed; set only goes into the file. That is
        // how a test puts a preset of "Tone" into the Vignette folder.
        const QString path = (user ? user_ : factory_) + QLatin1Char('/') + kSet + QLatin1Char('/') + fileName;
        // EXPECT is needed here because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(params.saveToFile(path, set));
        return path;
    }

    // Returns only when the first listing has ended, so callers can look at the menu straight
    // away. Tests that study the listing itself build the box without this helper. A second call
    // destroys the box made before.
    PresetGroupbox* makeBox()
    {
        box_ = std::make_unique<PresetGroupbox>(kKey, fourCharCode("PRds"), &window_, QString(),
                                                QStringLiteral("Select the preset for vignette"), kSet, true, true,
                                                false);
        amount_ = new IntSliderControl(kAmount, QStringLiteral("Amount"), QString(), -100, 100, -1);
        size_ = new IntSliderControl(kSize, QStringLiteral("Size"), QString(), -100, 100, -1);
        for (ParameterControl* control : {static_cast<ParameterControl*>(amount_), static_cast<ParameterControl*>(size_)}) {
            box_->addControl(control, true, true);
            // The window applies the controls' own changes.
            QObject::connect(control, &ParameterControl::ValueChanged,
                             [this](int key, QVariant value) { window_.current.setValue(key, value); });
        }
        // The box sends values but does not write them to the window, so this connection does. It
        // is made before record() adds its own, and Qt calls slots in connection order, so the
        // window is up to date when a signal is logged. The box's own ValueChanged is not
        // connected: the entry text never reaches window_.current this way.
        QObject::connect(box_.get(), &ParameterControl::ValuesChanged, [this](QList<QPair<int, QVariant>> list) {
            for (const auto& pair : list)
                window_.current.setValue(pair.first, pair.second);
        });
        // The tests click the combo box and open its menu, which needs a window that is really on
        // screen.
        box_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box_.get()));
        relisted();
        return box_.get();
    }

    // Holds every thread of the pool until the gate is released (null when
    // they did not all start): a listing started meanwhile waits.
    static std::shared_ptr<QSemaphore> holdThePool()
    {
        QThreadPool* pool = BackgroundComputation::threadPool();
        // Shared with each runnable by value, so the semaphore and the counter live until the last
        // runnable has left, even if the test ends early.
        auto gate = std::make_shared<QSemaphore>();
        auto holding = std::make_shared<std::atomic<int>>(0);
        // One blocking runnable for each thread the pool may use. With all of them taken, whatever
        // is started next has to queue.
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start(QRunnable::create([gate, holding] {
                ++*holding;
                // The time limit frees the thread after 60 seconds if a test never releases the
                // gate.
                gate->tryAcquire(1, 60000);
            }));
        // Being queued is not enough: until every runnable has started, a thread could still be
        // free to take a listing.
        if (!UiTestApplication::waitUntil([&] { return holding->load() == threads; }, 10000))
            return nullptr;
        // Each runnable takes one permit, so the caller has to release maxThreadCount() of them;
        // with fewer, some threads stay held.
        return gate;
    }

    // The box's listing, read on the pool, has come.
    void relisted() { EXPECT_TRUE(UiTestApplication::waitUntil([this] { return !box_->isScanning(); }, 10000)); }

    // Every signal of the box in order, with its arguments.
    QStringList* record(PresetGroupbox* box)
    {
        // Each log is its own allocation owned by logs_, so the pointer held by the lambdas stays
        // valid when the vector grows. logs_ is destroyed before box_, which is why TearDown() has
        // to destroy the box first, while its slots can still write to the log.
        auto* log = new QStringList;
        logs_.emplace_back(log);
        QObject::connect(box, &ParameterControl::ValuesChanged, [log](QList<QPair<int, QVariant>> list) {
            QStringList parts;
            for (const auto& pair : list)
                parts << MediaParams::keyToString(pair.first) + QLatin1Char('=') + pair.second.toString();
            // Sorted by text, so the expected line does not depend on the order in which the box
            // lists its pairs: amount 30 and size 50 always give "values EXva=30,EXvs=50".
            std::sort(parts.begin(), parts.end());
            *log << QStringLiteral("values ") + parts.join(QLatin1Char(','));
        });
        QObject::connect(box, &ParameterControl::ValueChanged, [log](int key, QVariant value) {
            *log << QStringLiteral("value %1 %2").arg(MediaParams::keyToString(key), value.toString());
        });
        QObject::connect(box, &PresetGroupbox::AddUndoStep,
                         [log](QVariant key) { *log << QStringLiteral("undo ") + MediaParams::keyToString(key.toInt()); });
        QObject::connect(box, &PresetGroupbox::PresetFinishedLoading, [log](int key, bool user) {
            *log << QStringLiteral("loaded %1 %2").arg(MediaParams::keyToString(key), user ? "user" : "factory");
        });
        return log;
    }

    // Searches depth first and returns the first match, or null. It compares the text as the menu
    // holds it, so "Black & White" has to be looked up as "Black && White". When two presets share
    // a name, the one in the factory part is found, and the user's has to be reached by its
    // position.
    QAction* findAction(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
            if (action->menu()) {
                if (QAction* inner = findAction(action->menu(), text))
                    return inner;
            }
        }
        return nullptr;
    }

    // Declared first and therefore destroyed last: the temporary folders are removed only after
    // the library and everything else that may use them.
    QTemporaryDir root_;
    QString factory_, user_;
    std::unique_ptr<SettingsManager> library_;
    Window window_;
    Dialogs dialogs_;
    std::unique_ptr<PresetGroupbox> box_;
    IntSliderControl* amount_ = nullptr;
    IntSliderControl* size_ = nullptr;
    std::vector<std::unique_ptr<QStringList>> logs_;
};

// Parses entries without a box. Each row gives the text, then the kind, the name, the text written
// back, the file and what the combo box shows. The files written first decide which rows find a
// readable preset.
TEST_F(PresetGroupboxTest, EntryTextsParseIntoKindNameFileAndComboText)
{
    writePreset(false, QStringLiteral("Warm.r1o"), QStringLiteral("Warm"), QString(), {{kAmount, 30}});
    writePreset(true, QStringLiteral("My Presets__Warm.r1o"), QStringLiteral("Warm"), QStringLiteral("My Presets"),
                {{kAmount, 10}});
    writePreset(true, QStringLiteral("Custom.r1o"), QStringLiteral("Custom"), QString(), {});
    // Lies in the Vignette folder but names "Tone" as its set, so the entry has a path and still
    // shows as Custom.
    writePreset(true, QStringLiteral("Elsewhere.r1o"), QStringLiteral("Elsewhere"), QString(), {},
                QStringLiteral("Tone"));
    // A readable preset placed exactly where "../../Outside" leads from user/Vignette. If the row
    // with that name comes out without a path, it is the check on the name that did it and not a
    // missing file.
    ASSERT_TRUE(QFile::copy(user_ + QStringLiteral("/Vignette/My Presets__Warm.r1o"),
                            root_.filePath(QStringLiteral("Outside.r1o"))));
    QFile broken(user_ + QStringLiteral("/Vignette/Broken.r1o"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<not a preset");
    broken.close();

    const QString factorySet = factory_ + QStringLiteral("/Vignette/");
    const QString userSet = user_ + QStringLiteral("/Vignette/");
    // Kind 0 is a factory preset, 1 a user preset, 2 a changed factory preset and 3 a changed user
    // preset or plain Custom. Kinds 0 and 2 look in the factory folder, 1 and 3 in the user
    // folder. The combo text comes from the file's display name, with a star when changed:
    // "Custom: My Presets__Warm" shows "Warm*". A prefix that is not known, as in "Other: Warm",
    // falls back to "Custom: Custom".
    const struct
    {
        const char* text;
        int kind;
        const char* name;
        // Not always the input again: runs of blanks shrink to one, so "User:  My Presets__Warm
        // Light" is written back as "User: My Presets__Warm Light".
        const char* toString;
        QString path;
        const char* combo;
        bool custom;
    } cases[] = {
        {"Factory: *Neutral", 0, "*Neutral", "Factory: *Neutral", factorySet + "*Neutral.r1o", "Custom", true},
        {"User:  My Presets__Warm   Light", 1, "My Presets__Warm Light", "User: My Presets__Warm Light",
         userSet + "My Presets__Warm Light.r1o", "Custom", true},
        {"User: My Presets__Warm", 1, "My Presets__Warm", "User: My Presets__Warm", userSet + "My Presets__Warm.r1o",
         "Warm", false},
        {"Factory: Warm", 0, "Warm", "Factory: Warm", factorySet + "Warm.r1o", "Warm", false},
        {"Custom_Factory: Warm", 2, "Warm", "Custom_Factory: Warm", factorySet + "Warm.r1o", "Warm*", true},
        {"Custom: My Presets__Warm", 3, "My Presets__Warm", "Custom: My Presets__Warm",
         userSet + "My Presets__Warm.r1o", "Warm*", true},
        {"Custom", 3, "Custom", "Custom: Custom", userSet + "Custom.r1o", "Custom", true},
        {"Other: Warm", 3, "Custom", "Custom: Custom", userSet + "Custom.r1o", "Custom", true},
        {"", 0, "", "Factory: ", factorySet + ".r1o", "Custom", true},
        // Unreadable, of another set, or a user preset named Custom.
        {"User: Broken", 1, "Broken", "User: Broken", userSet + "Broken.r1o", "Custom", true},
        {"User: Elsewhere", 1, "Elsewhere", "User: Elsewhere", userSet + "Elsewhere.r1o", "Custom", true},
        {"User: Custom", 1, "Custom", "User: Custom", userSet + "Custom.r1o", "Custom", true},
        // A name from a hostile sidecar reaching out of the set's folder
        // names no file, though a preset lies there.
        {"User: ../../Outside", 1, "../../Outside", "User: ../../Outside", QString(), "Custom", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new entry for each row, so nothing parsed for one text can show up in the next.
        PresetGroupbox::PresetEntry entry;
        entry.fromString(kSet, QString::fromUtf8(c.text));
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.name, QString::fromUtf8(c.name));
        EXPECT_EQ(entry.toString(), QString::fromUtf8(c.toString));
        EXPECT_EQ(entry.filePath(), c.path);
        EXPECT_EQ(entry.comboText(), QString::fromUtf8(c.combo));
        EXPECT_EQ(entry.isCustom(), c.custom);
    }
    // A listed file's entry; the broken file was never rewritten.
    EXPECT_EQ(PresetGroupbox::PresetEntry(1, kSet, QStringLiteral("My Presets__Warm")).toString(),
              QStringLiteral("User: My Presets__Warm"));
    QFile again(user_ + QStringLiteral("/Vignette/Broken.r1o"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Byte for byte what was written above: reading a preset that does not parse must leave the
    // user's file as it was.
    EXPECT_EQ(again.readAll(), QByteArray("<not a preset"));
}

TEST_F(PresetGroupboxTest, TheMenuListsFactoryThenUserPresetsWithAmpersandsShownAsTyped)
{
    writePreset(false, QStringLiteral("B&W Looks__Black & White.r1o"), QStringLiteral("Black & White"),
                QStringLiteral("B&W Looks"), {{kAmount, -40}});
    writePreset(false, QStringLiteral("Warm.r1o"), QStringLiteral("Warm"), QString(), {{kAmount, 30}});
    writePreset(true, QStringLiteral("My Presets__Warm.r1o"), QStringLiteral("Warm"), QStringLiteral("My Presets"),
                {{kAmount, 10}});
    // Cannot be read as a preset, so it has to be absent from the list of top-level entries below.
    QFile broken(factory_ + QStringLiteral("/Vignette/Broken.r1o"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("garbage");
    broken.close();

    PresetGroupbox* box = makeBox();
    QStringList top;
    for (QAction* action : box->presetsMenu()->actions())
        top << (action->isSeparator() ? QStringLiteral("--") + action->text() : action->text());
    // Presets with a category go into a submenu named after it, the others stand at the top level.
    // The positions used further down rest on this order: 1 is the factory "Warm", 3 the "My
    // Presets" submenu.
    EXPECT_EQ(top, (QStringList{"B&&W Looks", "Warm", "--User Settings", "My Presets"}));
    EXPECT_EQ(box->userCategories(), QStringList{"My Presets"});
    QAction* bw = findAction(box->presetsMenu(), QStringLiteral("Black && White"));
    ASSERT_TRUE(bw);
    // The doubled ampersand is only for display, since a menu takes a single one as a shortcut
    // mark. The entry text in the action's data keeps the single one, because it has to match the
    // file name.
    EXPECT_EQ(bw->data().toString(), QStringLiteral("Factory: B&W Looks__Black & White"));
    EXPECT_EQ(bw->toolTip(), QStringLiteral("About Black & White"));

    box->SetValueWithKey(kKey, QStringLiteral("Factory: B&W Looks__Black & White"));
    EXPECT_TRUE(bw->isChecked());
    EXPECT_EQ(box->comboBox()->currentAction(), bw);
    EXPECT_EQ(box->comboBox()->currentText(), QStringLiteral("Black & White"));

    // The same display name in both parts: both checked, the later one current.
    box->SetValueWithKey(kKey, QStringLiteral("Factory: Warm"));
    // Taken by position, because both actions carry the text "Warm" and findAction() would return
    // the factory one each time.
    QAction* factoryWarm = box->presetsMenu()->actions().at(1);
    QAction* userWarm = box->presetsMenu()->actions().at(3)->menu()->actions().at(0);
    EXPECT_TRUE(factoryWarm->isChecked());
    EXPECT_TRUE(userWarm->isChecked());
    EXPECT_EQ(box->comboBox()->currentAction(), userWarm);
    // Delete and Rename act on user presets only.
    EXPECT_FALSE(box->manageMenu()->actions().at(1)->isEnabled());
    box->SetValueWithKey(kKey, QStringLiteral("User: My Presets__Warm"));
    // In the manage menu, position 0 saves, 1 deletes and 2 renames; the other tests trigger the
    // commands by these positions.
    EXPECT_TRUE(box->manageMenu()->actions().at(1)->isEnabled());
    EXPECT_TRUE(box->manageMenu()->actions().at(2)->isEnabled());
    box->resize(320, box->sizeHint().height());
    // A picture for a person to look at; whether it could be saved is not checked.
    box->grab().save(QDir::temp().filePath(QStringLiteral("preset-groupbox.png")));

    // Down steps over the separator into the user part; Down on the last does nothing.
    box->SetValueWithKey(kKey, QStringLiteral("Factory: Warm"));
    // Choosing "Factory: Warm" leaves the user's "Warm" current, as shown above, so the starting
    // point for the Down key is set by hand.
    box->comboBox()->setCurrentAction(factoryWarm);
    QList<QAction*> moves;
    QObject::connect(box->comboBox(), &PresetComboBox::movetoItem, [&moves](QAction* a) { moves << a; });
    QTest::keyClick(box->comboBox(), Qt::Key_Down);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.at(0), userWarm);
    // Down has nowhere to go from the last entry, and Space is expected to move nothing either, so
    // the count stays at the one move made before.
    box->comboBox()->setCurrentAction(userWarm);
    QTest::keyClick(box->comboBox(), Qt::Key_Down);
    QTest::keyClick(box->comboBox(), Qt::Key_Space);
    EXPECT_EQ(moves.size(), 1);
}

// The "User Settings" heading only divides the two parts, so with an empty factory part the user's
// presets start the menu directly.
TEST_F(PresetGroupboxTest, WithoutFactoryPresetsThereIsNoUserSeparator)
{
    writePreset(true, QStringLiteral("Mine.r1o"), QStringLiteral("Mine"), QString(), {{kAmount, 5}});
    PresetGroupbox* box = makeBox();
    QStringList top;
    for (QAction* action : box->presetsMenu()->actions())
        top << (action->isSeparator() ? QStringLiteral("--") : action->text());
    EXPECT_EQ(top, QStringList{"Mine"});
}

// The factory folder lies below the installation prefix, which the program
// only reads: a box whose set has no factory folder makes none there, and
// lists the user's presets.
TEST_F(PresetGroupboxTest, AMissingFactorySetFolderIsNotMade)
{
    // SetUp() made this folder, so it has to go before the box exists. The check below runs after
    // the listing has ended and so covers the constructor and the listing alike.
    ASSERT_TRUE(QDir(factory_ + QLatin1Char('/') + kSet).removeRecursively());
    writePreset(true, QStringLiteral("Mine.r1o"), QStringLiteral("Mine"), QString(), {{kAmount, 5}});
    PresetGroupbox* box = makeBox();
    EXPECT_FALSE(QFileInfo::exists(factory_ + QLatin1Char('/') + kSet));
    QStringList top;
    for (QAction* action : box->presetsMenu()->actions())
        top << (action->isSeparator() ? QStringLiteral("--") : action->text());
    EXPECT_EQ(top, QStringList{"Mine"});
}

TEST_F(PresetGroupboxTest, AValueDuringTheScanWaitsAndADestroyedBoxIsLeftAlone)
{
    // File names are padded and display names are not: number 7 is P07.r1o but shows as "P7". The
    // checks at the end can therefore tell the entry text from the combo text.
    for (int i = 0; i < 40; ++i)
        writePreset(false, QStringLiteral("P%1.r1o").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(i),
                    QString(), {{kAmount, i}});
    // Destroyed while its scan is queued or running: nothing is delivered to it.
    for (int i = 0; i < 5; ++i) {
        auto* doomed = new PresetGroupbox(kKey, 0, &window_, QString(), QString(), kSet, true, true, false);
        delete doomed;
    }
    // First the pool is drained, then the events are run: a result queued for one of the deleted
    // boxes would be delivered here, while nothing else is going on.
    EXPECT_TRUE(BackgroundComputation::threadPool()->waitForDone(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(PresetGroupbox::find(kSet), nullptr);

    box_ = std::make_unique<PresetGroupbox>(kKey, 0, &window_, QString(), QString(), kSet, true, true, false);
    // No events have been run since the constructor started the listing, so the box must still be
    // waiting for it.
    ASSERT_TRUE(box_->isScanning());
    EXPECT_FALSE(box_->comboBox()->isEnabled());
    box_->SetValueWithKey(kKey, QStringLiteral("Factory: P03"));
    box_->SetValueWithKey(kKey, QStringLiteral("Factory: P07"));
    // A value given while listing is held back, and the entry stays Custom until the listing ends.
    // Of the two values only the later one, P07, is shown then.
    EXPECT_EQ(box_->currentEntry().name, QStringLiteral("Custom"));
    ASSERT_TRUE(UiTestApplication::waitUntil([this] { return !box_->isScanning(); }, 10000));
    EXPECT_TRUE(box_->comboBox()->isEnabled());
    EXPECT_EQ(box_->currentEntry().toString(), QStringLiteral("Factory: P07"));
    EXPECT_EQ(box_->comboBox()->currentText(), QStringLiteral("P7"));
}

// A value given while the first listing waits survives a second listing
// that cancels it, as when the presets are reloaded right after the box is
// made and shows its default.
TEST_F(PresetGroupboxTest, AValueGivenBeforeASecondListingShowsOnceItEnds)
{
    for (int i = 0; i < 10; ++i)
        writePreset(false, QStringLiteral("P%1.r1o").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(i),
                    QString(), {{kAmount, i}});
    // The pool is held before the box is made, so its first listing is certain to be still waiting
    // when InitMenus() starts the second.
    const std::shared_ptr<QSemaphore> gate = holdThePool();
    ASSERT_TRUE(gate);
    box_ = std::make_unique<PresetGroupbox>(kKey, 0, &window_, QString(), QString(), kSet, true, true, false);
    box_->SetValueWithKey(kKey, QStringLiteral("Factory: P07"));
    // Replaces the waiting listing. The value given on the line before must not be lost with it,
    // although it was never shown.
    box_->InitMenus();
    ASSERT_TRUE(box_->isScanning());
    gate->release(BackgroundComputation::threadPool()->maxThreadCount());

    relisted();
    EXPECT_EQ(box_->currentEntry().toString(), QStringLiteral("Factory: P07"));
    EXPECT_EQ(box_->comboBox()->currentText(), QStringLiteral("P7"));
}

TEST_F(PresetGroupboxTest, TheRegistryForgetsOnlyTheBoxBeingDestroyed)
{
    auto first = std::make_unique<PresetGroupbox>(kKey, 0, &window_, QString(), QString(), kSet, true, true, false);
    auto second = std::make_unique<PresetGroupbox>(kKey, 0, &window_, QString(), QString(), kSet, true, true, false);
    // Both boxes belong to the same set, and the later one takes the place in the registry.
    // Destroying the first must then leave that place alone; clearing it by set name alone would
    // make find() lose a box that still exists.
    EXPECT_EQ(PresetGroupbox::find(kSet), second.get());
    first.reset();
    EXPECT_EQ(PresetGroupbox::find(kSet), second.get());
    second.reset();
    EXPECT_EQ(PresetGroupbox::find(kSet), nullptr);
}

// Fixes the order of signals for a chosen preset: the values, the entry, the undo step, then the
// loaded signal. The undo step thus comes when the new values and entry have been sent. Hovering
// sends only the values and the loaded signal.
TEST_F(PresetGroupboxTest, SelectingAppliesValuesThenValueThenUndoAndHoverOnlyPreviews)
{
    writePreset(false, QStringLiteral("Warm.r1o"), QStringLiteral("Warm"), QString(),
                {{kAmount, 30}, {kSize, 50}, {fourCharCode("EXrn"), 99}});
    writePreset(true, QStringLiteral("Soft.r1o"), QStringLiteral("Soft"), QString(), {{kAmount, -5}});
    PresetGroupbox* box = makeBox();
    QStringList* log = record(box);

    findAction(box->presetsMenu(), QStringLiteral("Warm"))->trigger();
    // Roundness is not a control of this box and stays out.
    EXPECT_EQ(*log, (QStringList{"values EXva=30,EXvs=50", "value PRvi Factory: Warm", "undo PRvi",
                                 "loaded PRvi factory"}));
    EXPECT_EQ(box->comboBox()->currentText(), QStringLiteral("Warm"));

    // The menu opened by a click: the preview is bracketed, hovering previews,
    // and closing the menu puts the saved values and entry back.
    log->clear();
    window_.calls.clear();
    QTest::mouseClick(box->comboBox(), Qt::LeftButton);
    ASSERT_TRUE(UiTestApplication::waitUntil([box] { return box->presetsMenu()->isVisible(); }));
    EXPECT_EQ(window_.calls, QStringList{"begin"});
    // Making an entry active counts as hovering over it. Soft holds only the amount, so only
    // EXva=-5 is sent, with neither an entry value nor an undo step.
    box->presetsMenu()->setActiveAction(findAction(box->presetsMenu(), QStringLiteral("Soft")));
    EXPECT_EQ(*log, (QStringList{"values EXva=-5", "loaded PRvi user"}));
    // Closes the menu without a choice. This window does not restore itself, so its amount is
    // still -5 and the box has to send 30 and 50 again along with the entry.
    box->presetsMenu()->hide();
    EXPECT_EQ(window_.calls, (QStringList{"begin", "end", "modified false"}));
    // mid(2) skips the two lines logged by hovering. No undo line may follow, since closing the
    // menu changes nothing for the user.
    EXPECT_EQ(log->mid(2), (QStringList{"values EXva=30,EXvs=50", "value PRvi Factory: Warm", "loaded PRvi factory"}));
    // A click right after the hide does not reopen the menu.
    QTest::mouseClick(box->comboBox(), Qt::LeftButton);
    EXPECT_FALSE(box->presetsMenu()->isVisible());
}

TEST_F(PresetGroupboxTest, AWindowThatPutsItsEditBackIsSentNothingWhenTheMenuCloses)
{
    writePreset(false, QStringLiteral("Warm.r1o"), QStringLiteral("Warm"), QString(), {{kAmount, 30}, {kSize, 50}});
    writePreset(true, QStringLiteral("Soft.r1o"), QStringLiteral("Soft"), QString(), {{kAmount, -5}});
    PresetGroupbox* box = makeBox();
    findAction(box->presetsMenu(), QStringLiteral("Warm"))->trigger();
    // Nothing in the fixture writes the entry text to the window, so it is set here along with the
    // changed flag. Both then belong to the state the window saves at the begin and puts back at
    // the end, as a real edit would hold them.
    window_.current.setValue(kKey, box->currentEntry().toString());
    window_.current.setValue(EditKey::SettingModified, false);
    window_.restoresItself = true;
    QStringList* log = record(box);
    window_.calls.clear();

    QTest::mouseClick(box->comboBox(), Qt::LeftButton);
    ASSERT_TRUE(UiTestApplication::waitUntil([box] { return box->presetsMenu()->isVisible(); }));
    box->presetsMenu()->setActiveAction(findAction(box->presetsMenu(), QStringLiteral("Soft")));
    QTest::keyClick(box->presetsMenu(), Qt::Key_Escape);
    ASSERT_TRUE(UiTestApplication::waitUntil([box] { return !box->presetsMenu()->isVisible(); }));
    EXPECT_EQ(window_.calls, (QStringList{"begin", "end"}));
    // After the hover lines comes only the loaded signal for the factory preset: the box shows
    // Warm again, but sends no values and no entry, since the window already has both.
    EXPECT_EQ(*log, (QStringList{"values EXva=-5", "loaded PRvi user", "loaded PRvi factory"}));
    EXPECT_EQ(box->currentEntry().toString(), QStringLiteral("Factory: Warm"));
    EXPECT_EQ(box->comboBox()->currentText(), QStringLiteral("Warm"));
}

TEST_F(PresetGroupboxTest, APresetCountsAsChangedWhileItsOwnValuesDiffer)
{
    writePreset(false, QStringLiteral("Warm.r1o"), QStringLiteral("Warm"), QString(), {{kAmount, 30}, {kSize, 50}});
    PresetGroupbox* box = makeBox();
    findAction(box->presetsMenu(), QStringLiteral("Warm"))->trigger();
    QStringList* log = record(box);

    // The steps build on each other. After the fourth the amount is 0 and the size 20, so bringing
    // the amount back to 30 is not yet Warm. The sixth brings the size to 50, and both values
    // match, but during an undo the entry stays changed. Only the last step, reaching the same
    // values outside an undo, makes it "Factory: Warm" again.
    const struct
    {
        int key;
        int value;
        bool undoing;
        const char* entry;
        const char* combo;
    } steps[] = {
        {kAmount, 31, false, "Custom_Factory: Warm", "Warm*"},
        {kAmount, 30, false, "Factory: Warm", "Warm"},
        // Every value back at its default is not Warm.
        {kAmount, 0, false, "Custom_Factory: Warm", "Warm*"},
        {kSize, 20, false, "Custom_Factory: Warm", "Warm*"},
        {kAmount, 30, false, "Custom_Factory: Warm", "Warm*"},
        // An undo's values keep the kind.
        {kSize, 50, true, "Custom_Factory: Warm", "Warm*"},
        {kSize, 51, false, "Custom_Factory: Warm", "Warm*"},
        {kSize, 50, false, "Factory: Warm", "Warm"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.entry);
        window_.undoing = step.undoing;
        log->clear();
        (step.key == kAmount ? amount_ : size_)->setValueQuietly(step.value);
        EXPECT_EQ(box->currentEntry().toString(), QString::fromUtf8(step.entry));
        EXPECT_EQ(box->comboBox()->currentText(), QString::fromUtf8(step.combo));
        // The entry is sent on each step, even when its text stays the same as from the third step
        // to the fourth. value(0) gives an empty string if nothing was logged, so that case fails
        // the comparison and does not stop the run.
        EXPECT_EQ(log->value(0), QStringLiteral("value PRvi ") + step.entry);
    }
    window_.undoing = false;
}

TEST_F(PresetGroupboxTest, KeyExclusionControlsEveryRegisteredKeyButTheExcludedOnes)
{
    PresetGroupbox box(kKey, 0, &window_, QString(), QString(), kSet, true, false, false);
    // In this mode the keys come from the registered table and not from added controls: EXva is
    // expected although the box has no slider. The list has to come out in ascending order of the
    // key numbers.
    box.setKeyExclusion(true, {fourCharCode("BRst"), fourCharCode("CrTx")});
    const QList<int> keys = box.controlledKeys();
    EXPECT_FALSE(keys.contains(fourCharCode("BRst")));
    EXPECT_FALSE(keys.contains(fourCharCode("CrTx")));
    EXPECT_TRUE(keys.contains(kAmount));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST_F(PresetGroupboxTest, SavingWritesTheControlledValuesAndAFailedWriteKeepsTheEntry)
{
    writePreset(false, QStringLiteral("Warm.r1o"), QStringLiteral("Warm"), QString(), {{kAmount, 30}});
    PresetGroupbox* box = makeBox();
    // Set in the window and not through the sliders: saving takes the window's current parameters
    // and keeps those the box controls. The 56 for EXrn must therefore not reach the file.
    window_.current.setValue(kAmount, 12);
    window_.current.setValue(kSize, 34);
    window_.current.setValue(fourCharCode("EXrn"), 56);
    QStringList* log = record(box);

    dialogs_.answer = QStringList{"Cool: Blue", "My Presets", "Calm"};
    box->manageMenu()->actions().at(0)->trigger();
    relisted();
    EXPECT_EQ(dialogs_.offered, (QStringList{"New Setting", "", ""}));
    // The category goes in front with two underscores, and the colon, which is kept in the display
    // name, becomes "-2-" in the file name.
    const QString file = user_ + QStringLiteral("/Vignette/My Presets__Cool-2- Blue.r1o");
    ASSERT_TRUE(QFileInfo::exists(file));
    MediaParams saved;
    ASSERT_TRUE(MediaParams::loadFromFile(file, saved, false));
    EXPECT_EQ(saved.value(kAmount).toInt(), 12);
    EXPECT_EQ(saved.value(kSize).toInt(), 34);
    // Looks for the key itself among the stored values, so the check is about whether it was
    // written and not about which value it has.
    EXPECT_FALSE(saved.currentLayer().values.contains(fourCharCode("EXrn")));
    EXPECT_EQ(saved.value(EditKey::SettingMultiName).toMap().value("en-us").toString(), QStringLiteral("Cool: Blue"));
    EXPECT_EQ(saved.value(EditKey::SettingDescription).toString(), QStringLiteral("Calm"));
    EXPECT_EQ(box->currentEntry().toString(), QStringLiteral("User: My Presets__Cool-2- Blue"));
    // One signal only. The values are already in effect, so saving sends no values and no undo
    // step, just the new entry.
    EXPECT_EQ(*log, QStringList{"value PRvi User: My Presets__Cool-2- Blue"});
    QAction* blue = findAction(box->presetsMenu(), QStringLiteral("Cool: Blue"));
    ASSERT_TRUE(blue);
    EXPECT_TRUE(blue->isChecked());
    EXPECT_EQ(box->userCategories(), QStringList{"My Presets"});

    // A name whose file cannot be written (a folder is in the way).
    QDir().mkpath(user_ + QStringLiteral("/Vignette/Blocked.r1o"));
    QString message;
    // Answers the message box as soon as it would open; without an answer the test would wait on a
    // user.
    LvMessageBox::setAnswerer([&](LvMessageBox& b) {
        message = b.text();
        b.done(QMessageBox::Ok);
    });
    log->clear();
    dialogs_.answer = QStringList{"Blocked", "", ""};
    box->manageMenu()->actions().at(0)->trigger();
    EXPECT_EQ(message, QStringLiteral("The file could not be written."));
    // A failed write leaves the entry, the checked action and the listeners as they were, so the
    // box never names a preset that has no file.
    EXPECT_EQ(box->currentEntry().toString(), QStringLiteral("User: My Presets__Cool-2- Blue"));
    EXPECT_TRUE(log->isEmpty());
    EXPECT_TRUE(findAction(box->presetsMenu(), QStringLiteral("Cool: Blue"))->isChecked());
}

// A save lists the set again on the pool: while the pool is held the GUI
// thread turns and the box waits, disabled; once it is free the new preset
// is listed and checked.
TEST_F(PresetGroupboxTest, ASaveListsThePresetsAgainOnThePoolWhileTheWindowTurns)
{
    for (int i = 0; i < 40; ++i)
        writePreset(true, QStringLiteral("Look %1.r1o").arg(i), QStringLiteral("Look %1").arg(i), QString(),
                    {{kAmount, i}});
    PresetGroupbox* box = makeBox();
    ASSERT_TRUE(findAction(box->presetsMenu(), QStringLiteral("Look 39")));
    window_.current.setValue(kAmount, 77);

    // Only after makeBox(), which waits for a listing of its own and would never see it end with
    // the pool held.
    const std::shared_ptr<QSemaphore> gate = holdThePool();
    ASSERT_TRUE(gate);
    const int threads = BackgroundComputation::threadPool()->maxThreadCount();

    dialogs_.answer = QStringList{"Fresh", "", ""};
    box->manageMenu()->actions().at(0)->trigger();
    // The file is there although no pool thread is free: it is written directly by the command,
    // and only the listing goes to the pool.
    EXPECT_TRUE(QFileInfo::exists(user_ + QStringLiteral("/Vignette/Fresh.r1o")));
    EXPECT_TRUE(box->isScanning());
    int turns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
    // A timer with no interval fires on each pass of the event loop, so twenty ticks show that the
    // GUI thread is not blocked while the listing waits.
    tick.start(0);
    EXPECT_TRUE(UiTestApplication::waitUntil([&] { return turns >= 20; }, 10000));
    EXPECT_TRUE(box->isScanning());
    EXPECT_FALSE(box->comboBox()->isEnabled());
    gate->release(threads);

    relisted();
    EXPECT_TRUE(box->comboBox()->isEnabled());
    QAction* fresh = findAction(box->presetsMenu(), QStringLiteral("Fresh"));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->isChecked());
    EXPECT_TRUE(findAction(box->presetsMenu(), QStringLiteral("Look 39")));
    EXPECT_EQ(box->currentEntry().toString(), QStringLiteral("User: Fresh"));
}

TEST_F(PresetGroupboxTest, RenamingWritesTheNewFileBeforeTrashingTheOld)
{
    const QString old = writePreset(true, QStringLiteral("My Presets__Warm.r1o"), QStringLiteral("Warm"),
                                    QStringLiteral("My Presets"), {{kAmount, 30}});
    PresetGroupbox* box = makeBox();
    box->SetValueWithKey(kKey, QStringLiteral("User: My Presets__Warm"));
    // Differs from the 30 stored in the file, so the check after the rename can tell whether the
    // file's values or the window's were written.
    window_.current.setValue(kAmount, 99);
    QString message;
    LvMessageBox::setAnswerer([&](LvMessageBox& b) {
        message = b.text();
        b.done(QMessageBox::Ok);
    });

    // A new name whose file cannot be written: the old preset stays.
    QDir().mkpath(user_ + QStringLiteral("/Vignette/Looks__Hot.r1o"));
    dialogs_.answer = QStringList{"Hot", "Looks", "Spicy"};
    box->manageMenu()->actions().at(2)->trigger();
    // The fields come from the preset's own file, including the description that writePreset()
    // made from its name.
    EXPECT_EQ(dialogs_.offered, (QStringList{"Warm", "My Presets", "About Warm"}));
    EXPECT_EQ(message, QStringLiteral("The file could not be written."));
    EXPECT_TRUE(QFileInfo::exists(old));
    // The failed write must come before any deletion. Done the other way round, the old preset
    // would be lost with no new one to replace it.
    EXPECT_TRUE(dialogs_.deleted.isEmpty());
    EXPECT_EQ(box->currentEntry().toString(), QStringLiteral("User: My Presets__Warm"));

    // Another category, because the folder made above still blocks Looks__Hot.r1o.
    dialogs_.answer = QStringList{"Hot", "Other", "Spicy"};
    box->manageMenu()->actions().at(2)->trigger();
    relisted();
    const QString renamed = user_ + QStringLiteral("/Vignette/Other__Hot.r1o");
    ASSERT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(dialogs_.deleted, QStringList{"My Presets__Warm.r1o"});
    MediaParams params;
    ASSERT_TRUE(MediaParams::loadFromFile(renamed, params, false));
    // The stored values, not the controls' current ones.
    EXPECT_EQ(params.value(kAmount).toInt(), 30);
    EXPECT_EQ(params.value(EditKey::SettingMultiName).toMap().value("en-us").toString(), QStringLiteral("Hot"));
    EXPECT_EQ(params.value(EditKey::SettingMultiDescription).toMap().value("en-us").toString(),
              QStringLiteral("Spicy"));
    EXPECT_EQ(box->currentEntry().toString(), QStringLiteral("User: Other__Hot"));
    EXPECT_TRUE(findAction(box->presetsMenu(), QStringLiteral("Hot"))->isChecked());

    // A preset that no longer reads is not renamed into an empty one.
    QFile broken(renamed);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("junk");
    broken.close();
    box->SetValueWithKey(kKey, QStringLiteral("User: Other__Hot"));
    box->SetValueWithKey(kKey, QStringLiteral("User: Other__Hot "));
    // Still holds the text of the failed write above, which would let the check for a new message
    // pass by itself.
    message.clear();
    dialogs_.offered.clear();
    dialogs_.answer = QStringList{"Hotter", "Other", ""};
    box->manageMenu()->actions().at(2)->trigger();
    EXPECT_FALSE(message.isEmpty());
    // The refusal comes before the user is asked for a new name, since an unreadable file has no
    // details to offer.
    EXPECT_TRUE(dialogs_.offered.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(user_ + QStringLiteral("/Vignette/Other__Hotter.r1o")));
}

TEST_F(PresetGroupboxTest, DeletingAsksThenTrashesAndShowsCustom)
{
    const QString path = writePreset(true, QStringLiteral("Soft.r1o"), QStringLiteral("Soft"), QString(),
                                     {{kAmount, -5}});
    PresetGroupbox* box = makeBox();
    box->SetValueWithKey(kKey, QStringLiteral("User: Soft"));
    QStringList* log = record(box);
    // No comes first, because the preset has to survive it for the second pass to have something
    // to delete. The answerer is installed anew in each pass, as it refers to that pass's
    // variables.
    for (const bool yes : {false, true}) {
        QString asked;
        LvMessageBox::setAnswerer([&](LvMessageBox& b) {
            asked = b.objectName() + QLatin1Char('|') + b.text();
            b.done(yes ? QMessageBox::Yes : QMessageBox::No);
        });
        box->manageMenu()->actions().at(1)->trigger();
        relisted();
        // The question uses the display name "Soft", not the entry text or the file name.
        EXPECT_EQ(asked, QStringLiteral("deleteMessageBox|Are you sure you want to delete 'Soft'? This operation "
                                        "cannot be undone"));
        EXPECT_EQ(QFileInfo::exists(path), !yes);
    }
    EXPECT_EQ(box->comboBox()->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(findAction(box->presetsMenu(), QStringLiteral("Soft")), nullptr);
    EXPECT_FALSE(box->manageMenu()->actions().at(1)->isEnabled());
    // Deleting falls back to Custom without a signal: the parameters in the window stay as they
    // are, and only the name of the preset is gone.
    EXPECT_TRUE(log->isEmpty());
}

} // namespace

namespace {

TEST_F(PresetGroupboxTest, WithoutTheProgramsDialogsTheManageCommandsChangeNothing)
{
    const QString path = writePreset(true, QStringLiteral("Soft.r1o"), QStringLiteral("Soft"), QString(),
                                     {{kAmount, -5}});
    // Undoes the installation made in SetUp() before the box is made. dialogs_ itself still
    // exists, so its empty record at the end shows that the box did not reach it.
    PresetGroupboxDialogs::install(nullptr);
    PresetGroupbox* box = makeBox();
    box->SetValueWithKey(kKey, QStringLiteral("User: Soft"));
    QStringList* log = record(box);
    // Runs each command of the menu, whatever its position, with a user preset current so that
    // deleting and renaming have something to act on.
    for (QAction* action : box->manageMenu()->actions())
        action->trigger();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(box->currentEntry().toString(), QStringLiteral("User: Soft"));
    EXPECT_TRUE(log->isEmpty());
    EXPECT_TRUE(dialogs_.offered.isEmpty());
}

} // namespace

namespace {

// A titled group keeps its title clear of its first row under the program's
// style sheet: the "Preset:" row starts below the title's text.
TEST_F(PresetGroupboxTest, ATitledGroupsPresetRowStartsBelowItsTitle)
{
    // Has a title, unlike the box from makeBox(). As a local it is destroyed at the end of the
    // test body, before TearDown() runs.
    PresetGroupbox box(kKey, fourCharCode("PRds"), &window_, QStringLiteral("Color Filter"),
                       QStringLiteral("Select the preset for the color filter"), kSet, true, true, false);
    auto* first = new IntSliderControl(kAmount, QStringLiteral("Amount"), QString(), -100, 100, -1);
    auto* second = new IntSliderControl(kSize, QStringLiteral("Size"), QString(), -100, 100, -1);
    box.addControl(first, true, true);
    box.addControl(second, true, true);
    // Exactly the height the box asks for, so rows that need more room than it counted would
    // overlap or be cut off here.
    box.resize(320, box.sizeHint().height());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto* frame = box.findChild<QGroupBox*>();
    ASSERT_NE(frame, nullptr);
    // The place of the title is known only to the style, so it is asked as the group box would ask
    // when painting. The text and the label part have to be filled in, since initFrom() sets only
    // general widget state.
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    auto* combo = box.findChild<PresetComboBox*>();
    ASSERT_NE(combo, nullptr);
    // Brought into the frame's coordinates, the same ones the title rectangle uses; the combo
    // box's own position is relative to its parent.
    const QRect row = QRect(combo->mapTo(frame, QPoint(0, 0)), combo->size());
    // QRect::bottom() is top plus height minus one: a title 16 high starting at 0 ends at 15. Both
    // numbers are printed on failure, because they depend on the font and style in use.
    EXPECT_GE(row.top(), title.bottom()) << "title " << title.top() << ".." << title.bottom() << ", row from "
                                         << row.top();
    // The rows stand one below the other, whole, inside the frame.
    const QRect a(first->mapTo(frame, QPoint(0, 0)), first->size());
    const QRect b(second->mapTo(frame, QPoint(0, 0)), second->size());
    EXPECT_GE(a.top(), row.bottom());
    EXPECT_GE(b.top(), a.bottom());
    // Being in order is not enough: a row squeezed below its size hint would pass the checks on
    // positions while its content is cut off.
    EXPECT_GE(a.height(), first->sizeHint().height());
    EXPECT_LE(b.bottom(), frame->height());
    UiGrab::of(box, QStringLiteral("titled-group"));
}

} // namespace
