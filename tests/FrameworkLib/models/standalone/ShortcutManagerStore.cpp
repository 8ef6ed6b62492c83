// The shortcut registry with the user's set in the native settings store of
// a temporary home: registration, a stored set applied to actions registered
// before and after loading, the differences written back, conflicts, tool
// tips and damaged sets. Its own program: each test makes and ends the one
// process-wide manager.
#include "ConsoleLines.h"
#include "ShortcutManager.h"
#include "ShortcutsPreset.h"
#include "TemporaryHome.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

namespace {

const QString kStoreKey = QStringLiteral("ShortcutManager/Shortcuts");

QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

class ShortcutManagerStore : public ::testing::Test
{
protected:
    // One home for the program: the console log stays in the first one.
    static void SetUpTestSuite() { home = new TemporaryHome; }
    static void TearDownTestSuite() { delete home; }
    void SetUp() override
    {
        ASSERT_TRUE(home->isValid());
        ShortcutManager::shutdown();
        QSettings().clear();
    }
    void TearDown() override { ShortcutManager::shutdown(); }

    static void store(const QByteArray& bytes)
    {
        QSettings settings;
        settings.setValue(kStoreKey, bytes);
        settings.sync();
    }
    // The stored set's "shortcuts" object.
    static QJsonObject stored()
    {
        const QByteArray bytes = QSettings().value(kStoreKey).toByteArray();
        return QJsonDocument::fromJson(bytes).object().value("_data").toObject().value("shortcuts").toObject();
    }

    static TemporaryHome* home;
};

TemporaryHome* ShortcutManagerStore::home = nullptr;

TEST_F(ShortcutManagerStore, TheUserSetReachesActionsRegisteredBeforeAndAfterItIsApplied)
{
    ShortcutManager* manager = ShortcutManager::create();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(ShortcutManager::create(), nullptr);
    EXPECT_EQ(manager->objectName(), "ShortcutManager");

    QAction* first = manager->addAction("testAction", "Z Test Action", ctrl(Qt::Key_K));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->shortcut(), ctrl(Qt::Key_K));
    EXPECT_EQ(first->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_EQ(manager->actionForIdentifier("testAction"), first);
    // A taken identifier: null, the first keeps its keys.
    EXPECT_EQ(manager->addAction("testAction", "Other", ctrl(Qt::Key_Q)), nullptr);
    EXPECT_EQ(first->shortcuts(), QList<QKeySequence>{ctrl(Qt::Key_K)});

    // The set of the example: only "_data"; one action registered already,
    // one later, one never.
    const QByteArray set = R"({"_data": {"shortcuts": {"testAction": ["Ctrl+L"],
        "testAction2": ["Ctrl+N", "Ctrl+B"], "neverRegistered": ["F8"]}}})";
    QSignalSpy about(manager, &ShortcutManager::aboutToReload);
    QSignalSpy reloaded(manager, &ShortcutManager::reloaded);
    ASSERT_TRUE(manager->readShortcuts(set));
    EXPECT_EQ(about.count(), 1);
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(first->shortcuts(), QList<QKeySequence>{ctrl(Qt::Key_L)});

    QAction* second = manager->addAction("testAction2", "Test Action2", ctrl(Qt::Key_M));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->shortcuts(), (QList<QKeySequence>{ctrl(Qt::Key_N), ctrl(Qt::Key_B)}));
    EXPECT_EQ(second->shortcut(), ctrl(Qt::Key_N));
    EXPECT_EQ(manager->identifiers(), (QStringList{"testAction2", "testAction"}));
    EXPECT_TRUE(manager->userSet()->contains("neverRegistered"));

    // Saved: only what differs, the unregistered entry dropped, the set
    // anonymous.
    manager->saveShortcuts();
    const QJsonDocument written = QJsonDocument::fromJson(QSettings().value(kStoreKey).toByteArray());
    EXPECT_EQ(written.object().value("uuid").toString(), QUuid().toString());
    EXPECT_EQ(written.object().value("name").toString(), QString());
    EXPECT_EQ(stored(), QJsonDocument::fromJson(R"({"testAction": ["Ctrl+L"], "testAction2": ["Ctrl+N", "Ctrl+B"]})")
                            .object());

    manager->reset();
    EXPECT_EQ(second->shortcuts(), QList<QKeySequence>{ctrl(Qt::Key_M)});
    EXPECT_EQ(first->shortcuts(), QList<QKeySequence>{ctrl(Qt::Key_K)});
    manager->saveShortcuts();
    EXPECT_TRUE(stored().isEmpty());

    // Every key removed from an action that has defaults: an empty array.
    manager->setShortcuts("testAction", {});
    manager->saveShortcuts();
    EXPECT_EQ(stored().value("testAction").toArray(), QJsonArray());
}

TEST_F(ShortcutManagerStore, AStoredSetSurvivesARestartOfTheManager)
{
    ShortcutManager* manager = ShortcutManager::create();
    QAction* action = manager->addAction("restartAction", "Restart Action", ctrl(Qt::Key_R));
    action->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F3), QKeySequence(Qt::Key_F3)});
    ShortcutManager::save();
    ShortcutManager::shutdown();
    EXPECT_EQ(ShortcutManager::create() != nullptr, true);
    QAction* again = ShortcutManager::instance()->addAction("restartAction", "Restart Action", ctrl(Qt::Key_R));
    EXPECT_EQ(again->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::SHIFT | Qt::Key_F3), QKeySequence(Qt::Key_F3)}));
}

// The instance a library makes on first use, with no application around
// (tools, tests), leaves the user's stored set alone. A named set the user
// chooses is stored at once: a run that ends without the window's save
// still starts with it.
TEST_F(ShortcutManagerStore, ABareInstanceStoresNothingAndAChosenSetIsStoredAtOnce)
{
    ShortcutManager* bare = ShortcutManager::instance();
    ASSERT_NE(bare, nullptr);
    bare->addAction("bareAction", "Bare Action", ctrl(Qt::Key_K))->setShortcuts({QKeySequence(Qt::Key_F9)});
    ShortcutManager::save();
    EXPECT_FALSE(QSettings().contains(kStoreKey));
    ShortcutManager::shutdown();

    ShortcutManager* manager = ShortcutManager::create();
    manager->addAction("chosenAction", "Chosen Action", ctrl(Qt::Key_K));
    ShortcutsPreset chosen;
    chosen.setShortcuts("chosenAction", {QKeySequence(Qt::Key_F6)});
    manager->applyPreset(&chosen);
    EXPECT_EQ(stored().value("chosenAction").toArray(), QJsonArray{"F6"});
    ShortcutManager::shutdown();
    ShortcutManager::create();
    QAction* again = ShortcutManager::instance()->addAction("chosenAction", "Chosen Action", ctrl(Qt::Key_K));
    EXPECT_EQ(again->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F6)});
}

struct DamagedCase
{
    const char* name;
    QByteArray bytes;
    bool readable;
    QList<QKeySequence> expected; // "damaged"'s keys after loading (default Ctrl+D)
    bool logged;
};

// A stored entry that is no list of key texts gives its command no key; an
// element that names no key is an empty key in its place, beside the keys
// that read. A store that is no shortcut set leaves every default.
TEST_F(ShortcutManagerStore, DamagedEntriesGiveNoKeyWhereTheyCannotBeReadAndAreLogged)
{
    const QList<QKeySequence> defaults{ctrl(Qt::Key_D)};
    const DamagedCase cases[] = {
        {"not an array", R"({"_data": {"shortcuts": {"damaged": "Ctrl+E", "fine": ["F5"]}}})", true, {}, true},
        {"no key text", R"({"_data": {"shortcuts": {"damaged": ["Ctrl+Frobnicate"], "fine": ["F5"]}}})", true, {},
         true},
        {"a number in the list", R"({"_data": {"shortcuts": {"damaged": ["Ctrl+E", 7], "fine": ["F5"]}}})", true,
         {ctrl(Qt::Key_E), QKeySequence()}, true},
        {"an empty text", R"({"_data": {"shortcuts": {"damaged": [""], "fine": ["F5"]}}})", true, {}, false},
        {"shortcuts not an object", R"({"_data": {"shortcuts": ["Ctrl+E"]}})", true, defaults, false},
        {"not JSON", "{\"_data\": ", false, defaults, true},
        {"not an object", "[1, 2]", false, defaults, true},
        {"a sound entry", R"({"_data": {"shortcuts": {"damaged": ["Ctrl+E"], "fine": ["F5"]}}})", true,
         {ctrl(Qt::Key_E)}, false},
    };
    for (const DamagedCase& c : cases) {
        ShortcutManager::shutdown();
        store(c.bytes);
        ConsoleLines log;
        ShortcutManager* manager = ShortcutManager::create();
        ASSERT_NE(manager, nullptr) << c.name;
        EXPECT_EQ(manager->loadShortcuts(), c.readable) << c.name;
        QAction* damaged = manager->addAction("damaged", "Damaged", defaults);
        QAction* fine = manager->addAction("fine", "Fine", QKeySequence(Qt::Key_F6));
        EXPECT_EQ(damaged->shortcuts(), c.expected) << c.name;
        if (c.bytes.contains("\"fine\": [\"F5\"]")) {
            EXPECT_EQ(fine->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F5)}) << c.name;
        }
        if (c.logged) {
            EXPECT_GE(log.count("damaged") + log.count("not a shortcut set"), 1) << c.name << log.text().toStdString();
        } else {
            EXPECT_EQ(log.count("damaged") + log.count("not a shortcut set"), 0) << c.name << log.text().toStdString();
        }
    }
}

TEST_F(ShortcutManagerStore, ConflictsLookUpsAndToolTips)
{
    ShortcutManager* manager = ShortcutManager::create();
    QAction* a = manager->addAction("conflictA", "Conflict A", QKeySequence(Qt::Key_F2));
    QAction* b = manager->addAction("conflictB", "Conflict B", QKeySequence(Qt::Key_F3));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(manager->conflictingActions().isEmpty());
    b->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(Qt::Key_F2)});
    const QHash<QKeySequence, QStringList> conflicts = manager->conflictingActions();
    ASSERT_EQ(conflicts.size(), 1);
    QStringList holders = conflicts.value(QKeySequence(Qt::Key_F2));
    holders.sort();
    EXPECT_EQ(holders, (QStringList{"conflictA", "conflictB"}));
    ConsoleLines log;
    EXPECT_EQ(manager->logConflicts(), 1);
    EXPECT_EQ(log.count("F2 is bound to conflictA, conflictB"), 1) << log.text().toStdString();
    EXPECT_EQ(manager->actionForShortcut(QKeySequence(Qt::Key_F3)), b);
    EXPECT_EQ(manager->actionForShortcut(QKeySequence(Qt::Key_F9)), nullptr);
    EXPECT_EQ(manager->identifiersForShortcut(QKeySequence(Qt::Key_F3)), QStringList{"conflictB"});

    // Tool tips: the description and the primary shortcut, once asked for.
    EXPECT_EQ(a->toolTip(), a->text());
    manager->setToolTip("conflictA", QString());
    EXPECT_EQ(a->toolTip(), "Conflict A (F2)");
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4)});
    EXPECT_EQ(a->toolTip(), "Conflict A (" + QKeySequence(Qt::CTRL | Qt::Key_F4).toString(QKeySequence::NativeText) + ")");
    a->setShortcuts({});
    EXPECT_EQ(a->toolTip(), "Conflict A");

    // Missing identifiers: logged by the look-up and what goes through it.
    ConsoleLines missing;
    EXPECT_EQ(manager->actionForIdentifier("noSuchAction"), nullptr);
    EXPECT_TRUE(manager->shortcuts("noSuchAction").isEmpty());
    EXPECT_EQ(missing.count("ShortcutManager::actionForIdentifier: missing 'noSuchAction'"), 2);
    EXPECT_TRUE(manager->defaultShortcuts("noSuchAction").isEmpty());
}

TEST_F(ShortcutManagerStore, CallerOwnedActionsUnregisterWhenDestroyedAndKeepTheUsersKeys)
{
    ShortcutManager* manager = ShortcutManager::create();
    QWidget window;
    ShortcutManager::setMainWidget(&window);
    QWidget other;
    ShortcutManager::setMainWidget(&other);
    auto* owner = new QObject;
    auto* mine = new QAction("Own text", owner);
    EXPECT_EQ(manager->addAction("ownedAction", "Owned", QKeySequence(Qt::Key_F7), mine), mine);
    EXPECT_EQ(mine->text(), "Own text");
    EXPECT_EQ(mine->property("description").toString(), "Owned");
    EXPECT_TRUE(window.actions().contains(mine));
    EXPECT_FALSE(other.actions().contains(mine));
    mine->setShortcuts({QKeySequence(Qt::Key_F8)});
    manager->storeShortcuts(manager->userSet());
    delete owner;
    EXPECT_EQ(manager->actionForIdentifier("ownedAction"), nullptr);
    EXPECT_TRUE(manager->defaultShortcuts("ownedAction").isEmpty());
    // Registered again: the user's key comes back.
    QAction* again = manager->addAction("ownedAction", "Owned", QKeySequence(Qt::Key_F7));
    EXPECT_EQ(again->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F8)});
}

// Two windows of one process, each with its own action of one command: one
// registration, the keys shown in both, acting in the active window, and
// kept by the later window when the first goes.
TEST_F(ShortcutManagerStore, EachWindowHasItsOwnActionAndTheKeysActInTheActiveOne)
{
    ShortcutManager* manager = ShortcutManager::create();
    auto first = std::make_unique<QWidget>();
    QWidget second;
    QList<QWidget*> acted;
    const auto own = [&acted](QWidget* window) {
        auto* action = new QAction("Own", window);
        window->addAction(action);
        QObject::connect(action, &QAction::triggered, window, [&acted, window] { acted << window; });
        return action;
    };
    QAction* firstAction = own(first.get());
    QAction* secondAction = own(&second);
    ASSERT_EQ(manager->addWindowAction("windowCommand", "Command", {ctrl(Qt::Key_J)}, firstAction), firstAction);
    manager->setDefaultCategory("windowCommand", {"Tools"});
    ASSERT_EQ(manager->addWindowAction("windowCommand", "Command", {ctrl(Qt::Key_J)}, secondAction), secondAction);
    EXPECT_EQ(manager->actionForIdentifier("windowCommand"), firstAction);
    EXPECT_EQ(manager->actionForWindow("windowCommand", &second), secondAction);
    EXPECT_EQ(secondAction->shortcuts(), QList<QKeySequence>{ctrl(Qt::Key_J)});
    EXPECT_EQ(secondAction->property("category").toStringList(), QStringList{"Tools"});
    // Only the registration counts: the two windows' keys are no conflict.
    EXPECT_TRUE(manager->conflictingActions().isEmpty());

    for (QWidget* window : {first.get(), &second}) {
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        acted.clear();
        QTest::keyClick(window, Qt::Key_J, Qt::ControlModifier);
        EXPECT_EQ(acted, QList<QWidget*>{window});
    }

    // Keys the user binds anew show in the other window and act there.
    firstAction->setShortcuts({ctrl(Qt::Key_K)});
    EXPECT_EQ(secondAction->shortcuts(), QList<QKeySequence>{ctrl(Qt::Key_K)});
    acted.clear();
    QTest::keyClick(&second, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(acted, QList<QWidget*>{&second});

    // The first window goes: the second holds the command with the user's keys.
    first.reset();
    EXPECT_EQ(manager->actionForIdentifier("windowCommand"), secondAction);
    EXPECT_EQ(secondAction->shortcuts(), QList<QKeySequence>{ctrl(Qt::Key_K)});
    EXPECT_EQ(secondAction->property("category").toStringList(), QStringList{"Tools"});
    EXPECT_EQ(manager->defaultShortcuts("windowCommand"), QList<QKeySequence>{ctrl(Qt::Key_J)});
    QApplication::setActiveWindow(&second);
    acted.clear();
    QTest::keyClick(&second, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(acted, QList<QWidget*>{&second});

    // An identifier a plain registration holds is no window command.
    manager->addAction("plainCommand", "Plain", QKeySequence());
    EXPECT_EQ(manager->addWindowAction("plainCommand", "Plain", {}, new QAction(&second)), nullptr);
}

// The key acts as the active window's own action is enabled, whatever the
// window that holds the registration shows: both ways round, and with the
// registration's window active.
TEST_F(ShortcutManagerStore, TheKeyFollowsTheActiveWindowsEnabledState)
{
    struct Case
    {
        const char* name;
        bool firstEnabled;
        bool secondEnabled;
        int active; // 0 the first window, 1 the second
    };
    const Case cases[] = {
        {"holder disabled, active enabled", false, true, 1},
        {"holder enabled, active disabled", true, false, 1},
        {"both enabled, second active", true, true, 1},
        {"holder active and disabled", false, true, 0},
        {"holder active and enabled", true, false, 0},
    };
    ShortcutManager* manager = ShortcutManager::create();
    QWidget windows[2];
    QAction* actions[2] = {};
    QList<int> acted;
    for (int i = 0; i < 2; ++i) {
        actions[i] = new QAction("Own", &windows[i]);
        windows[i].addAction(actions[i]);
        QObject::connect(actions[i], &QAction::triggered, &windows[i], [&acted, i] { acted << i; });
        ASSERT_EQ(manager->addWindowAction("enabledCommand", "Command", {ctrl(Qt::Key_J)}, actions[i]), actions[i]);
        windows[i].show();
    }
    for (const Case& c : cases) {
        actions[0]->setEnabled(c.firstEnabled);
        actions[1]->setEnabled(c.secondEnabled);
        QWidget& active = windows[c.active];
        active.activateWindow();
        QApplication::setActiveWindow(&active);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&active)) << c.name;
        acted.clear();
        QTest::keyClick(&active, Qt::Key_J, Qt::ControlModifier);
        const bool enabled = c.active == 0 ? c.firstEnabled : c.secondEnabled;
        EXPECT_EQ(acted, enabled ? QList<int>{c.active} : QList<int>()) << c.name;
    }
}

// A window without its own action of a command: the key does nothing there
// rather than act in the window that holds the registration.
TEST_F(ShortcutManagerStore, AWindowWithoutTheCommandLeavesTheOtherWindowAlone)
{
    ShortcutManager* manager = ShortcutManager::create();
    QWidget first;
    QWidget second;
    int acted = 0;
    auto* only = new QAction("Only", &first);
    QObject::connect(only, &QAction::triggered, [&acted] { ++acted; });
    ASSERT_EQ(manager->addWindowAction("firstOnly", "First only", {ctrl(Qt::Key_J)}, only), only);
    // Both have another command: the second is one of the program's windows.
    for (QWidget* window : {&first, &second})
        manager->addWindowAction("everyWindow", "Every window", {ctrl(Qt::Key_K)}, new QAction("Every", window));
    // Looked up for the second window: none, rather than the first's; for
    // a widget of no window of the program, the registered one.
    EXPECT_EQ(manager->actionForWindow("firstOnly", &second), nullptr);
    QWidget stray;
    EXPECT_EQ(manager->actionForWindow("firstOnly", &stray), only);
    for (QWidget* window : {&first, &second})
        window->show();
    second.activateWindow();
    QApplication::setActiveWindow(&second);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    QTest::keyClick(&second, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(acted, 0);
    // Registered while the second is active, by an owner that wants its
    // keys everywhere: still not in the second.
    auto* late = new QAction("Late", &first);
    late->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(late, &QAction::triggered, [&acted] { acted += 10; });
    manager->addWindowAction("lateFirstOnly", "Late", {ctrl(Qt::Key_L)}, late);
    QTest::keyClick(&second, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(acted, 0);
    first.activateWindow();
    QApplication::setActiveWindow(&first);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    QTest::keyClick(&first, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(acted, 1);
}

// The first window, active with its commands, closes; the next one takes the
// same command before any window is active again: its action holds the key
// for the whole program, as with no window of the program active ever.
TEST_F(ShortcutManagerStore, ACommandOfTheWindowAfterAClosedActiveOneTakesItsKey)
{
    ShortcutManager* manager = ShortcutManager::create();
    int acted = 0;
    {
        QWidget first;
        auto* own = new QAction("Own", &first);
        QObject::connect(own, &QAction::triggered, [&acted] { ++acted; });
        ASSERT_EQ(manager->addWindowAction("windowCommand", "Command", {ctrl(Qt::Key_J)}, own), own);
        first.show();
        first.activateWindow();
        QApplication::setActiveWindow(&first);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
        QTest::keyClick(&first, Qt::Key_J, Qt::ControlModifier);
        ASSERT_EQ(acted, 1);
    }
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QWidget next;
    auto* nextOwn = new QAction("Own", &next);
    ASSERT_EQ(manager->addWindowAction("windowCommand", "Command", {ctrl(Qt::Key_J)}, nextOwn), nextOwn);
    EXPECT_EQ(nextOwn->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_EQ(nextOwn->shortcuts(), QList<QKeySequence>{ctrl(Qt::Key_J)});
}

// A window as the program's are: the main widget while it is the first, and
// giving its actions up as it goes.
class CarrierWindow : public QWidget
{
public:
    CarrierWindow() { ShortcutManager::setMainWidget(this); }
    ~CarrierWindow() override { ShortcutManager::releaseMainWidget(this); }
};

// An action no window owns rides on the first window, then on the window
// still open when it closes, then, after the last one closed, on the next
// window made; its key acts on each, and no closed window stays on it.
TEST_F(ShortcutManagerStore, AnActionNoWindowOwnsPassesToTheNextWindow)
{
    ShortcutManager* manager = ShortcutManager::create();
    auto first = std::make_unique<CarrierWindow>();
    auto second = std::make_unique<CarrierWindow>();
    QAction* unowned = manager->addAction("unowned", "Unowned", ctrl(Qt::Key_U));
    ASSERT_NE(unowned, nullptr);
    int acted = 0;
    QObject::connect(unowned, &QAction::triggered, [&acted] { ++acted; });
    // The second window's own command stays its own.
    auto* secondsOwn = new QAction("Own", second.get());
    second->addAction(secondsOwn);
    manager->addWindowAction("ownCommand", "Own", {ctrl(Qt::Key_O)}, secondsOwn);
    EXPECT_EQ(unowned->associatedWidgets(), QList<QWidget*>{first.get()});

    const auto keyActsIn = [&acted](QWidget* window) {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window))
            return false;
        acted = 0;
        QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
        return acted == 1;
    };
    EXPECT_TRUE(keyActsIn(first.get()));

    const QWidget* closed = first.get();
    first.reset();
    EXPECT_EQ(unowned->associatedWidgets(), QList<QWidget*>{second.get()});
    EXPECT_EQ(secondsOwn->associatedWidgets().count(second.get()), 1);
    EXPECT_TRUE(keyActsIn(second.get()));

    const QWidget* closedToo = second.get();
    second.reset();
    EXPECT_TRUE(unowned->associatedWidgets().isEmpty());
    EXPECT_FALSE(unowned->associatedWidgets().contains(const_cast<QWidget*>(closed)));
    EXPECT_FALSE(unowned->associatedWidgets().contains(const_cast<QWidget*>(closedToo)));

    CarrierWindow next;
    EXPECT_EQ(unowned->associatedWidgets(), QList<QWidget*>{&next});
    EXPECT_TRUE(keyActsIn(&next));
}

TEST_F(ShortcutManagerStore, DesktopReservedKeys)
{
    struct Case
    {
        QKeySequence sequence;
        bool reserved;
    };
    const Case cases[] = {
        {QKeySequence(Qt::ALT | Qt::Key_Tab), true},      {QKeySequence(Qt::ALT | Qt::Key_F4), true},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), true}, {QKeySequence(Qt::META | Qt::Key_E), true},
        {QKeySequence(Qt::Key_Super_L), true},            {QKeySequence(Qt::CTRL | Qt::Key_T), false},
        {QKeySequence(Qt::ALT | Qt::Key_F5), false},      {QKeySequence(Qt::Key_Tab), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutManager::isDesktopReserved(c.sequence), c.reserved) << c.sequence.toString().toStdString();
    ConsoleLines log;
    ShortcutManager::create()->addAction("reservedAction", "Reserved", QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_EQ(log.count("the default Alt+F4 of 'reservedAction' is kept by the desktop"), 1);
}

} // namespace
