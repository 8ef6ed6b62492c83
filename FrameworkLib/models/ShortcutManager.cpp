/*
 * Keeps a process-wide registry of actions by identifier, with their default keys and the keys
 * they show now. The user's choices are read as JSON into m_userSet, which also supplies keys to
 * actions registered later; only keys that differ from the defaults are written back. A command
 * offered by several windows has a list of actions: the first is the registered one, the others
 * copy its keys, and focus changes decide which of them answers application-wide. create() must
 * have run before save() writes anything, and shutdown() drops the registrations without saving.
 */
#include "ShortcutManager.h"

#include "LogToConsole.h"
#include "NativeSettings.h"

#include "ProductFolders.h"
#include "SettingsManager.h"
#include "ShortcutsPreset.h"
#include "ShortcutsPresetManager.h"

#include <QAction>
#include <QApplication>
#include <QWindow>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Null until create() or instance() makes the manager. The destructor resets it, so a parent that
// deletes the manager leaves no dangling pointer here.
ShortcutManager *s_instance = nullptr;

const QString kGroup = QStringLiteral("ShortcutManager");
const QString kKey = QStringLiteral("Shortcuts");

} // namespace

ShortcutManager::ShortcutManager(QObject *parent) : QObject(parent), m_userSet(new ShortcutsPreset(this))
{
    setObjectName(QStringLiteral("ShortcutManager"));
}

ShortcutManager::~ShortcutManager()
{
    // Nothing is saved here, and clear() empties the registry that saving reads, so save() has to
    // come before destruction.
    clear();
    if (s_instance == this)
        s_instance = nullptr;
}

// Answers null when the application's instance already exists. m_persistent marks that instance
// and is what lets save() and applyPreset() write to the settings.
ShortcutManager *ShortcutManager::create(QObject *parent)
{
    if (s_instance && s_instance->m_persistent)
        return nullptr;
    // A bare instance made earlier by some library's first use becomes the
    // application's; its registrations then pick up the user's keys.
    if (s_instance)
        s_instance->setParent(parent);
    else
        s_instance = new ShortcutManager(parent);
    s_instance->m_persistent = true;
    s_instance->loadShortcuts();
    QSettings settings;
    if (settings.value(QStringLiteral("Debug/ShortcutDebug"), false).toBool())
        s_instance->setDebug(true);
    return s_instance;
}

ShortcutManager *ShortcutManager::instance()
{
    if (!s_instance)
        s_instance = new ShortcutManager;
    return s_instance;
}

void ShortcutManager::setMainWidget(QWidget *widget)
{
    if (s_instance)
        s_instance->setWidget(widget);
}

void ShortcutManager::releaseMainWidget(QWidget *widget)
{
    if (s_instance && widget)
        s_instance->handOver(widget);
}

// A waiting window merely leaves the queue. The main widget gives up the actions it carried, and
// the window that has waited longest takes them over.
void ShortcutManager::handOver(QWidget *widget)
{
    m_waitingWidgets.removeAll(widget);
    if (m_mainWidget != widget)
        return;
    for (QAction *action : qAsConst(m_actions))
        widget->removeAction(action);
    m_mainWidget = nullptr;
    // A window still open carries them on, or their keys would do nothing
    // there until another window is made.
    m_waitingWidgets.removeAll(nullptr);
    if (m_waitingWidgets.isEmpty())
        return;
    m_mainWidget = m_waitingWidgets.takeFirst();
    // Actions belonging to the leaving window are not put on the new carrier.
    for (QAction *action : qAsConst(m_actions))
        if (windowOf(action) != widget)
            m_mainWidget->addAction(action);
}

void ShortcutManager::save()
{
    // An instance that create() never took over has not read the user's keys, so writing its state
    // would replace them.
    if (s_instance && s_instance->m_persistent)
        s_instance->saveShortcuts();
}

void ShortcutManager::shutdown()
{
    delete s_instance;
    s_instance = nullptr;
}

void ShortcutManager::setWidget(QWidget *widget)
{
    if (!widget)
        return;
    // The first window stays the carrier; later ones queue once each, in order of arrival, for
    // handOver() to pick from.
    if (m_mainWidget) {
        if (m_mainWidget != widget && !m_waitingWidgets.contains(widget))
            m_waitingWidgets.append(widget);
        return;
    }
    m_mainWidget = widget;
    // Actions registered before the window existed still need a widget to
    // carry them, or their keys do nothing.
    for (QAction *action : qAsConst(m_actions))
        m_mainWidget->addAction(action);
}

ShortcutsPresetManager *ShortcutManager::presetManager()
{
    // Made on first use rather than with the manager: the registry exists
    // before the application has set up its folders.
    if (!m_presetManager) {
        m_presetManager = new ShortcutsPresetManager(this, this);
        // path() drops the last component, so "a/b/c" gives "a/b": the factory presets are looked
        // up from the folder above the settings folder.
        const QString factory = QFileInfo(SettingsManager::defaultFactorySettingsFolder()).path();
        m_presetManager->load(true, userProductFolder(), factory);
    }
    return m_presetManager;
}

// Judges single chords only: a sequence of two, such as Ctrl+K followed by Ctrl+Alt+T, answers
// false. addAction() merely logs a warning on true and still assigns the key.
bool ShortcutManager::isDesktopReserved(const QKeySequence &sequence)
{
    if (sequence.count() != 1)
        return false;
    // Qt packs key and modifiers into one int: Alt+F4 splits into Key_F4 and AltModifier.
    const int chord = sequence[0];
    const int key = chord & ~int(Qt::KeyboardModifierMask);
    const int modifiers = chord & int(Qt::KeyboardModifierMask);
    if ((modifiers & Qt::MetaModifier) || key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R)
        return true;
    // The modifiers must match exactly, so Alt+Shift+F4 is not counted, whereas the Meta test
    // above accepts further modifiers and any key.
    if (modifiers == int(Qt::AltModifier) && (key == Qt::Key_Tab || key == Qt::Key_F4))
        return true;
    return modifiers == int(Qt::ControlModifier | Qt::AltModifier) && key == Qt::Key_T;
}

QAction *ShortcutManager::addAction(const QString &identifier, const QString &description,
                                    const QKeySequence &defaultShortcut, QAction *action)
{
    return addAction(identifier, description, QList<QKeySequence>{defaultShortcut}, action);
}

// A taken identifier gives null and leaves the passed action untouched. With a null action the
// manager makes one it owns and deletes in clear(); a passed action stays the caller's and is only
// let go.
QAction *ShortcutManager::addAction(const QString &identifier, const QString &description,
                                    const QList<QKeySequence> &defaultShortcuts, QAction *action)
{
    if (m_defaults.contains(identifier))
        return nullptr;
    // An empty sequence is no key: as a default it would differ from the
    // action's keys and be saved as the user's own choice of none.
    QList<QKeySequence> defaults;
    for (const QKeySequence &key : defaultShortcuts) {
        if (key.isEmpty())
            continue;
        defaults << key;
        if (isDesktopReserved(key))
            LogToConsole(QStringLiteral("[Warning] - ShortcutManager: the default %1 of '%2' is kept by the desktop")
                             .arg(key.toString(QKeySequence::PortableText), identifier));
    }
    m_defaults.insert(identifier, defaults);
    if (action) {
        m_callerOwned.insert(identifier);
        // The caller may delete its action at any time, and the registry must not go on holding
        // the pointer.
        connect(action, &QObject::destroyed, this, [this, identifier, action] { unregister(identifier, action); });
    } else {
        action = new QAction(description, this);
    }
    if (m_mainWidget)
        m_mainWidget->addAction(action);
    action->setProperty("identifier", identifier);
    action->setProperty("description", description);
    action->setProperty("category", QStringList());
    action->setProperty("toolTipBase", description);
    action->setProperty("autoToolTip", false);
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, &ShortcutManager::onTriggered);
    // An entry in the user's set wins even when its list is empty, which stands for a chosen lack
    // of keys. Only an identifier missing from the set gets the defaults.
    action->setShortcuts(m_userSet->contains(identifier) ? m_userSet->shortcuts(identifier) : defaults);
    m_actions.insert(identifier, action);
    return action;
}

// Lets each window bring its own action for the same identifier. The first goes through
// addAction() and becomes the registered one; for later ones the description and default keys
// passed in are ignored. Unlike addAction(), it makes no action itself, so null is refused.
QAction *ShortcutManager::addWindowAction(const QString &identifier, const QString &description,
                                          const QList<QKeySequence> &defaultShortcuts, QAction *action)
{
    if (!action)
        return nullptr;
    auto command = m_windowCommands.find(identifier);
    if (command == m_windowCommands.end()) {
        if (!addAction(identifier, description, defaultShortcuts, action))
            return nullptr;
        command = m_windowCommands.insert(identifier, {description, m_defaults.value(identifier), {action}});
        // Only the registered action is watched: a key change there is copied to the others, and
        // their own changes trigger no copying back.
        connect(action, &QAction::changed, this, [this, identifier] { followKeys(identifier); });
    } else {
        QAction *registered = command->actions.first();
        command->actions.append(action);
        // Tooltips are not copied here; followKeys() passes them on once the registered action has
        // an automatic one.
        for (const char *name : {"identifier", "description", "category"})
            action->setProperty(name, registered->property(name));
    }
    connect(action, &QObject::destroyed, this, [this, identifier, action] { dropWindowAction(identifier, action); });
    // A key reaches only an action some widget carries: one no widget has
    // yet goes to its own window, not the first window's.
    if (action->associatedWidgets().isEmpty())
        if (auto *window = const_cast<QWidget *>(windowOf(action)))
            window->addAction(action);
    watchActiveWindow();
    followKeys(identifier);
    const QWidget *active = windowOf(QApplication::activeWindow());
    followActiveWindow(active);
    // followActiveWindow() returns early for a window it already knows, so a window that gains its
    // first command while active has to be marked here. Otherwise updateLiveAction() would treat
    // it as a window without commands.
    if (active && windowOf(action) == active)
        m_activeHasCommands = true;
    updateLiveAction(*command, active);
    // A component placed in its window after registering is found at the
    // next focus change.
    m_liveStale = true;
    return action;
}

// Prefers the action living in the same outermost window as the given object. A window that has
// commands but not this one gets null; a null object or a window without any commands gets the
// oldest action. Identifiers without window commands fall back to the plain registry.
QAction *ShortcutManager::actionForWindow(const QString &identifier, const QObject *inWindow) const
{
    const QWidget *outer = windowOf(inWindow);
    const auto command = m_windowCommands.constFind(identifier);
    if (command == m_windowCommands.cend())
        return actionForIdentifier(identifier);
    for (QAction *action : command->actions) {
        if (outer && windowOf(action) == outer)
            return action;
    }
    // Another window's action would act on that window's images.
    if (outer && hasWindowActions(outer)) {
        LogToConsole(QStringLiteral("ShortcutManager::actionForWindow: no '%1' of this window").arg(identifier));
        return nullptr;
    }
    return command->actions.first();
}

bool ShortcutManager::hasWindowActions(const QWidget *window) const
{
    for (const WindowCommand &command : m_windowCommands) {
        for (QAction *action : command.actions) {
            if (windowOf(action) == window)
                return true;
        }
    }
    return false;
}

// Runs while the action is being destroyed, so the pointer serves for comparison and removal and
// is not asked for its properties.
void ShortcutManager::dropWindowAction(const QString &identifier, QAction *action)
{
    auto command = m_windowCommands.find(identifier);
    if (command == m_windowCommands.end())
        return;
    const bool registered = !command->actions.isEmpty() && command->actions.first() == action;
    // Removal comes first so that the window checks further down do not visit the dying action.
    command->actions.removeAll(action);
    if (command->actions.isEmpty()) {
        m_windowCommands.erase(command);
        return;
    }
    // With actions of windows A, B and C in that order, the loss of A makes B the registered one,
    // while the loss of B changes nothing in the registry.
    if (registered) {
        // The next oldest takes over with the keys it shows, which are the
        // ones the user has now.
        unregister(identifier, action);
        QAction *next = command->actions.first();
        // addAction() assigns keys from the user's set or the defaults and empties the category,
        // so both are read beforehand and put back afterwards.
        const QList<QKeySequence> keys = next->shortcuts();
        const QVariant category = next->property("category");
        const WindowCommand kept = *command;
        // Erased before addAction() and inserted again only on success, so a failed registration
        // leaves no command without a registered action.
        m_windowCommands.erase(command);
        if (addAction(identifier, kept.description, kept.defaults, next)) {
            m_windowCommands.insert(identifier, kept);
            next->setShortcuts(keys);
            next->setProperty("category", category);
            connect(next, &QAction::changed, this, [this, identifier] { followKeys(identifier); });
        }
    }
    // The earlier iterator is invalid after the erase and insert above, hence the second lookup.
    command = m_windowCommands.find(identifier);
    if (command == m_windowCommands.end())
        return;
    const QWidget *active = windowOf(QApplication::activeWindow());
    followActiveWindow(active);
    updateLiveAction(*command, active);
}

// Refreshes what is remembered about the active window without switching any action; the callers
// then update the one command they touched.
void ShortcutManager::followActiveWindow(const QWidget *active)
{
    // What was known of an earlier active window (one closed since, say)
    // says nothing of this one, nor of none.
    if (active && active == m_liveWindow)
        return;
    m_liveWindow = active;
    m_activeHasCommands = active && hasWindowActions(active);
}

void ShortcutManager::followKeys(const QString &identifier)
{
    // A copy of the list, because setting keys emits signals whose handlers might change the
    // command table.
    const QList<QAction *> actions = m_windowCommands.value(identifier).actions;
    if (actions.size() < 2)
        return;
    const QAction *registered = actions.first();
    const QList<QKeySequence> keys = registered->shortcuts();
    const bool autoToolTip = registered->property("autoToolTip").toBool();
    for (QAction *action : actions.mid(1)) {
        // Setting only what differs avoids needless changed signals.
        if (action->shortcuts() != keys)
            action->setShortcuts(keys);
        if (autoToolTip && action->toolTip() != registered->toolTip())
            action->setToolTip(registered->toolTip());
    }
}

void ShortcutManager::updateLiveActions()
{
    // Focus moves inside one window far more often than between windows:
    // only a change of the active window changes which action is live.
    const QWidget *active = windowOf(QApplication::activeWindow());
    // m_liveStale forces one full pass after a registration even though the active window is the
    // same.
    if (active == m_liveWindow && !m_liveStale)
        return;
    m_liveWindow = active;
    m_liveStale = false;
    m_activeHasCommands = active && hasWindowActions(active);
    for (WindowCommand &command : m_windowCommands)
        updateLiveAction(command, active);
}

// Makes at most one action of the command answer application-wide. If windows A and B both have it
// and B is active, B's action gets the application context and A's the widget context. If the
// active window has other commands but not this one, all of its actions get the widget context.
void ShortcutManager::updateLiveAction(WindowCommand &command, const QWidget *active)
{
    QAction *live = nullptr;
    for (QAction *action : qAsConst(command.actions)) {
        if (active && windowOf(action) == active) {
            live = action;
            break;
        }
    }
    // A window of ours without the command: its key does nothing there
    // rather than act on another window's images. Any other window (none,
    // or a stray top-level) leaves the keys with the oldest.
    if (!live && !m_activeHasCommands)
        live = command.actions.first();
    // One action a key: the others wait as widget shortcuts, which no key
    // reaches while their window is not the active one.
    for (QAction *action : qAsConst(command.actions)) {
        const Qt::ShortcutContext context = action == live ? Qt::ApplicationShortcut : Qt::WidgetShortcut;
        if (action->shortcutContext() != context)
            action->setShortcutContext(context);
    }
}

void ShortcutManager::watchActiveWindow()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Connects once at most. Without a QApplication the flag stays false, so a later
    // addWindowAction() tries again.
    if (m_watchingActiveWindow || !app)
        return;
    m_watchingActiveWindow = true;
    connect(app, &QApplication::focusChanged, this, [this] { updateLiveActions(); });
    connect(app, &QGuiApplication::focusWindowChanged, this, [this] { updateLiveActions(); });
}

// Finds the nearest widget among the object and its parents, then climbs from top-level to parent
// top-level. A button in a dialog whose parent is the main window therefore yields the main
// window; an object with no widget above it yields null.
const QWidget *ShortcutManager::windowOf(const QObject *object)
{
    const QWidget *widget = nullptr;
    for (const QObject *o = object; o && !widget; o = o->parent())
        widget = qobject_cast<const QWidget *>(o);
    // A window's own top-levels (its dialogs, its secondary display) count as it.
    while (widget && widget->window()->parentWidget())
        widget = widget->window()->parentWidget();
    return widget ? widget->window() : nullptr;
}

void ShortcutManager::unregister(const QString &identifier, QAction *action)
{
    // Only the registration this action made: the identifier may have been
    // cleared and taken again since.
    if (m_actions.value(identifier) != action)
        return;
    if (m_mainWidget)
        m_mainWidget->removeAction(action);
    m_defaults.remove(identifier);
    m_actions.remove(identifier);
    m_callerOwned.remove(identifier);
}

QAction *ShortcutManager::actionForIdentifier(const QString &identifier) const
{
    QAction *action = m_actions.value(identifier);
    if (!action)
        LogToConsole(QStringLiteral("ShortcutManager::actionForIdentifier: missing '%1'").arg(identifier));
    return action;
}

void ShortcutManager::setDefaultCategory(const QString &identifier, const QStringList &category)
{
    QAction *target = m_actions.value(identifier);
    // The first non-empty category stays; later calls for the same identifier change nothing.
    if (!target || !target->property("category").toStringList().isEmpty())
        return;
    target->setProperty("category", category);
    for (QAction *action : m_windowCommands.value(identifier).actions)
        action->setProperty("category", category);
}

void ShortcutManager::setToolTip(const QString &identifier, const QString &text)
{
    QAction *target = actionForIdentifier(identifier);
    if (!target)
        return;
    // The base text is kept apart from the shown tooltip, so the shortcut suffix can be rebuilt
    // without piling up. An empty text falls back to the description.
    target->setProperty("toolTipBase", text.isEmpty() ? target->property("description").toString() : text);
    if (target->property("autoToolTip").toBool())
        return;
    // The flag also ensures that the changed signal is connected once per action, and onChanged()
    // ignores actions without it.
    target->setProperty("autoToolTip", true);
    updateToolTip(target);
    connect(target, &QAction::changed, this, &ShortcutManager::onChanged);
}

// The new keys reach the settings only with the next save. For a window command the changed signal
// carries them to the other windows' actions.
void ShortcutManager::setShortcuts(const QString &identifier, const QList<QKeySequence> &shortcuts)
{
    if (QAction *target = actionForIdentifier(identifier))
        target->setShortcuts(shortcuts);
}

QList<QKeySequence> ShortcutManager::shortcuts(const QString &identifier) const
{
    QAction *target = actionForIdentifier(identifier);
    return target ? target->shortcuts() : QList<QKeySequence>();
}

QList<QKeySequence> ShortcutManager::defaultShortcuts(const QString &identifier) const
{
    return m_defaults.value(identifier);
}

// Sorted by description in the user's locale. Equal descriptions come in no fixed order, since the
// comparison does not look at the identifier.
QStringList ShortcutManager::identifiers() const
{
    // The descriptions read once: a dynamic property per comparison is slow
    // with hundreds of actions.
    std::vector<std::pair<QString, QString>> byDescription;
    byDescription.reserve(size_t(m_actions.size()));
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        byDescription.emplace_back(it.value()->property("description").toString(), it.key());
    std::sort(byDescription.begin(), byDescription.end(), [](const auto &a, const auto &b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    QStringList result;
    result.reserve(int(byDescription.size()));
    for (const auto &entry : byDescription)
        result << entry.second;
    return result;
}

// If several actions hold the sequence, which one is returned depends on hash order;
// identifiersForShortcut() gives them all.
QAction *ShortcutManager::actionForShortcut(const QKeySequence &sequence) const
{
    for (QAction *action : m_actions) {
        if (action->shortcuts().contains(sequence))
            return action;
    }
    return nullptr;
}

QStringList ShortcutManager::identifiersForShortcut(const QKeySequence &sequence) const
{
    QStringList result;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        if (it.value()->shortcuts().contains(sequence))
            result << it.key();
    }
    return result;
}

// With Ctrl+K on actions A and B and Ctrl+L on A alone, the result holds just Ctrl+K with both
// identifiers. The registry has one action per identifier, so the same command in two windows is
// no conflict.
QHash<QKeySequence, QStringList> ShortcutManager::conflictingActions() const
{
    QHash<QKeySequence, QStringList> bySequence;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        for (const QKeySequence &sequence : it.value()->shortcuts())
            bySequence[sequence] << it.key();
    }
    for (auto it = bySequence.begin(); it != bySequence.end();) {
        if (it.value().size() < 2)
            it = bySequence.erase(it);
        else
            ++it;
    }
    return bySequence;
}

int ShortcutManager::logConflicts() const
{
    const QHash<QKeySequence, QStringList> conflicts = conflictingActions();
    for (auto it = conflicts.cbegin(); it != conflicts.cend(); ++it) {
        QStringList holders = it.value();
        holders.sort();
        // Qt fires none of the actions that share a key.
        LogToConsole(QStringLiteral("[Warning] - ShortcutManager: %1 is bound to %2")
                         .arg(it.key().toString(QKeySequence::PortableText), holders.join(QStringLiteral(", "))));
    }
    // Counts the shared sequences, not the actions involved: one key on three actions counts as 1.
    return conflicts.size();
}

void ShortcutManager::reset()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setShortcuts(m_defaults.value(it.key()));
    // Emptying the set as well makes actions registered after a reset start with their defaults.
    m_userSet->clear();
}

bool ShortcutManager::loadShortcuts()
{
    QSettings settings;
    const QVariant stored = settings.value(kGroup + QLatin1Char('/') + kKey);
    if (!stored.isValid())
        return false;
    return readShortcuts(stored.toByteArray());
}

// Input that is not a JSON object changes nothing and answers false. Empty input does so without a
// warning.
bool ShortcutManager::readShortcuts(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        if (!bytes.isEmpty())
            LogToConsole(QStringLiteral("[Warning] - ShortcutManager: the stored shortcuts are not a shortcut set, "
                                        "the defaults stay"));
        return false;
    }
    applyJson(document.object());
    return true;
}

void ShortcutManager::saveShortcuts() const
{
    NativeSettings settings;
    settings.setValue(kGroup + QLatin1Char('/') + kKey, writeShortcuts());
    settings.sync();
}

QByteArray ShortcutManager::writeShortcuts() const
{
    ShortcutsPreset set;
    storeShortcuts(&set);
    return QJsonDocument(set.toJson()).toJson(QJsonDocument::Compact);
}

// Stores differences only. An action with default Ctrl+E that now has no key is stored with an
// empty list, while one still on Ctrl+E is left out and so follows the default if that changes
// later.
void ShortcutManager::storeShortcuts(ShortcutsPreset *set) const
{
    if (!set)
        return;
    set->clear();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const QList<QKeySequence> current = it.value()->shortcuts();
        if (current != m_defaults.value(it.key()))
            set->setShortcuts(it.key(), current);
    }
}

void ShortcutManager::applyPreset(ShortcutsPreset *set)
{
    if (!set)
        return;
    applyJson(set->toJson());
    // A crash later in the run must not lose a set the user just chose.
    if (m_persistent)
        saveShortcuts();
}

// Replaces the whole set rather than merging: a registered action the document does not list goes
// back to its defaults. Listeners get one signal before the first key changes and one after the
// last.
void ShortcutManager::applyJson(const QJsonObject &document)
{
    emit aboutToReload();
    // Must precede fromJson(), because reset() empties m_userSet.
    reset();
    m_userSet->fromJson(document);
    const QStringList listed = m_userSet->identifiers();
    for (const QString &identifier : listed) {
        // Listed identifiers without an action are passed over here but stay in m_userSet, where
        // addAction() finds them on registration.
        if (QAction *action = m_actions.value(identifier))
            action->setShortcuts(m_userSet->shortcuts(identifier));
    }
    emit reloaded();
}

// Empties the registry but keeps m_userSet and the windows, so actions registered afterwards get
// the user's keys and a carrier again.
void ShortcutManager::clear()
{
    for (const WindowCommand &command : qAsConst(m_windowCommands)) {
        // Cuts the handlers for changes and destruction first, so taking the actions apart does
        // not start followKeys() or dropWindowAction() on a half-emptied table.
        for (QAction *action : command.actions)
            disconnect(action, nullptr, this, nullptr);
    }
    m_windowCommands.clear();
    m_liveWindow = nullptr;
    m_activeHasCommands = false;
    // Works from a copy so that the members are already empty while actions are removed and
    // deleted.
    const QHash<QString, QAction *> actions = m_actions;
    m_actions.clear();
    m_defaults.clear();
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        QAction *action = it.value();
        if (m_mainWidget)
            m_mainWidget->removeAction(action);
        if (m_callerOwned.contains(it.key()))
            disconnect(action, nullptr, this, nullptr);
        else
            delete action;
    }
    m_callerOwned.clear();
}

void ShortcutManager::updateToolTip(QAction *action)
{
    if (!action)
        return;
    QString tip = action->property("toolTipBase").toString();
    // shortcut() is the first of the action's keys, so further ones do not show. "Export" with
    // Ctrl+E and Ctrl+Shift+E reads "Export (Ctrl+E)" where the platform writes keys that way.
    const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
    if (!shortcut.isEmpty())
        tip += QStringLiteral(" (%1)").arg(shortcut);
    // Setting a tooltip emits changed, which leads back here through onChanged(); the comparison
    // ends that loop on the second pass.
    if (action->toolTip() != tip)
        action->setToolTip(tip);
}

void ShortcutManager::onChanged()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot does
    // nothing.
    auto *action = qobject_cast<QAction *>(sender());
    if (action && action->property("autoToolTip").toBool())
        updateToolTip(action);
}

void ShortcutManager::onTriggered()
{
    auto *action = qobject_cast<QAction *>(sender());
    // The slot serves logging alone: the action's own work hangs on other connections, and without
    // debug mode nothing happens here.
    if (!action || !m_debug)
        return;
    qDebug().noquote() << QStringLiteral("ShortcutManager::onTriggered [%1] %2 > %3")
                              .arg(action->property("identifier").toString(),
                                   action->property("category").toStringList().join(QStringLiteral(" > ")),
                                   action->property("description").toString());
}
