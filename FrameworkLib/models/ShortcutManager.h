#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QAction;
class QWidget;
class ShortcutsPreset;
class ShortcutsPresetManager;

// The one registry of the program's keyboard-assignable actions, by
// identifier. Besides the actions it keeps the user's shortcut set (what
// differs from the defaults, stored in the settings), the named shortcut
// sets, conflict and reverse look-ups and tool tips that show the shortcut.
class ShortcutManager : public QObject
{
    Q_OBJECT

public:
    // The application makes the instance once, before any window: it loads
    // the user's set so that each registration picks it up. A second call
    // returns null and changes nothing.
    static ShortcutManager *create(QObject *parent = nullptr);
    // The instance. Libraries used without the application object (tests,
    // batch tools) get a bare instance on first use, with no user set.
    static ShortcutManager *instance();
    // A window made while another is the main widget waits to take over.
    static void setMainWidget(QWidget *widget);
    // Every such window's destructor calls this first: a widget in its
    // destruction must carry no action handed over as its children go, or
    // that action keeps a pointer to it. The main widget's actions pass to
    // the oldest window still waiting, or to the next one made.
    static void releaseMainWidget(QWidget *widget);
    // Only an instance made by create() writes the settings.
    static void save();
    static void shutdown();
    static void updateToolTip(QAction *action);

    ~ShortcutManager() override;

    // Registers an action under the identifier: the caller's action when one
    // is handed in (the caller keeps owning it; its destruction unregisters
    // it), else one the manager makes and owns. Null when the identifier is
    // taken. The user's keys, when the user set has an entry, replace the
    // defaults.
    QAction *addAction(const QString &identifier, const QString &description, const QKeySequence &defaultShortcut,
                       QAction *action = nullptr);
    QAction *addAction(const QString &identifier, const QString &description,
                       const QList<QKeySequence> &defaultShortcuts, QAction *action = nullptr);
    // A window's own action for a command every window of the process has:
    // its menus place it and it acts on its window. The oldest window's
    // action is the registration; the others show its keys, and the keys act
    // in the window that is active. When the registered one goes, the next
    // oldest takes the registration with the keys as they stand. The caller
    // keeps owning the action; null when another owner holds the identifier.
    QAction *addWindowAction(const QString &identifier, const QString &description,
                             const QList<QKeySequence> &defaultShortcuts, QAction *action);
    // The own action of the window the object belongs to (through its
    // parents). Null when that window has actions of other commands but not
    // this one's; the registered one for an object of no such window.
    QAction *actionForWindow(const QString &identifier, const QObject *inWindow) const;

    // Logs a missing identifier.
    QAction *actionForIdentifier(const QString &identifier) const;
    // Sets the "category" property when the action has none yet.
    void setDefaultCategory(const QString &identifier, const QStringList &category);
    // Turns the automatic tool tip on: the base text (the description when
    // the text is empty) followed by the primary shortcut.
    void setToolTip(const QString &identifier, const QString &text);
    void setShortcuts(const QString &identifier, const QList<QKeySequence> &shortcuts);
    QList<QKeySequence> shortcuts(const QString &identifier) const;
    QList<QKeySequence> defaultShortcuts(const QString &identifier) const;
    // Sorted by description, locale-aware.
    QStringList identifiers() const;
    QAction *actionForShortcut(const QKeySequence &sequence) const;
    QStringList identifiersForShortcut(const QKeySequence &sequence) const;
    // Every sequence bound to two or more actions, with their identifiers.
    QHash<QKeySequence, QStringList> conflictingActions() const;
    // Writes one log line per conflicting sequence; the number of them.
    int logConflicts() const;

    bool loadShortcuts();
    // False for bytes that are not a JSON object; nothing is applied then.
    bool readShortcuts(const QByteArray &bytes);
    void saveShortcuts() const;
    QByteArray writeShortcuts() const;
    // Empties the set and records what differs from the defaults.
    void storeShortcuts(ShortcutsPreset *set) const;
    void applyPreset(ShortcutsPreset *set);
    void applyJson(const QJsonObject &document);
    // The user's current set (what differs from the defaults).
    ShortcutsPreset *userSet() const { return m_userSet; }
    void clear();
    void setWidget(QWidget *widget);

    void setDebug(bool debug) { m_debug = debug; }
    bool isDebug() const { return m_debug; }
    void setKeyCaptureActive(bool active) { m_keyCapture = active; }
    bool isKeyCaptureActive() const { return m_keyCapture; }

    ShortcutsPresetManager *presetManager();

    // Keys the desktop keeps for itself (the Super key, Alt+Tab, Alt+F4,
    // Ctrl+Alt+T): a default on one of them never reaches the program.
    static bool isDesktopReserved(const QKeySequence &sequence);

public slots:
    // Every action gets its defaults; the user set is emptied; no signal.
    void reset();

signals:
    void aboutToReload();
    void reloaded();

private slots:
    void onTriggered();
    void onChanged();

private:
    explicit ShortcutManager(QObject *parent = nullptr);
    void unregister(const QString &identifier, QAction *action);
    void handOver(QWidget *widget);
    // The actions of one command, one a window, oldest first.
    struct WindowCommand
    {
        QString description;
        QList<QKeySequence> defaults;
        QList<QAction *> actions;
    };
    void dropWindowAction(const QString &identifier, QAction *action);
    void followKeys(const QString &identifier);
    // The active window's action of each command carries its keys; nothing
    // to do while the active window stays the same.
    void updateLiveActions();
    // Works out again whether the active window has commands, unless it is
    // the one that was worked out last.
    void followActiveWindow(const QWidget *active);
    void updateLiveAction(WindowCommand &command, const QWidget *active);
    bool hasWindowActions(const QWidget *window) const;
    void watchActiveWindow();
    // The outermost window an action or widget belongs to, through parents.
    static const QWidget *windowOf(const QObject *object);

    QPointer<QWidget> m_mainWidget;
    QList<QPointer<QWidget>> m_waitingWidgets;
    bool m_debug = false;
    ShortcutsPreset *m_userSet;
    QHash<QString, QList<QKeySequence>> m_defaults;
    QHash<QString, QAction *> m_actions;
    QSet<QString> m_callerOwned;
    QHash<QString, WindowCommand> m_windowCommands;
    bool m_watchingActiveWindow = false;
    // The window whose actions were made live last (compared, never used);
    // null again once it is gone.
    QPointer<const QWidget> m_liveWindow;
    bool m_liveStale = false;
    // Whether that window has actions of its own.
    bool m_activeHasCommands = false;
    bool m_keyCapture = false;
    // Made by create(): the user's set lives in the settings.
    bool m_persistent = false;
    ShortcutsPresetManager *m_presetManager = nullptr;
};
