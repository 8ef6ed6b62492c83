#pragma once

#include "DockTypes.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class DockMaster;
class PolygonPreviewControl;
class FilterWindow;
class QAction;

// The window's keyboard commands: one row per command with its identifier,
// text, default keys, shortcut category, the launches it exists in and what
// it does. register() makes an action through the shortcut manager for
// every row that exists in the launch, so users can rebind its keys; every
// window of the process has its own, and the keys act in the active one.
// Commands whose component is not built are not rows; the window logs them.
class ActionCatalogue : public QObject
{
    Q_OBJECT

public:
    // What a command acts on.
    struct Context
    {
        FilterWindow* window = nullptr;
        DockMaster* docks = nullptr;
        // The secondary display's window takes the latch keys while it is
        // the active window; true when it did.
        std::function<bool(DockSide side)> secondaryLatch;
        // Opens a help page; the system's browser unless a test gives another.
        std::function<void(const QString& address)> openUrl;
        // The brush's polygon tool while it runs in the active brush: the
        // selection commands act on its points instead of the images.
        std::function<PolygonPreviewControl*()> runningPolygonTool;
    };
    enum Launches
    {
        EveryLaunch,
        StandaloneOnly, // the launch with a catalog
        NotPlugin       // standalone or external editor
    };
    struct Row
    {
        const char* identifier;
        const char* text;
        QList<QKeySequence> keys;
        QStringList category;
        Launches launches;
        std::function<void(Context&)> run;
        // Where the command needs more than the launch: the row exists only
        // when this answers true at registration.
        std::function<bool(const Context&)> available = {};
        // A component's own action to register in place of a new one; the
        // component connects it. The row is left out when there is none.
        std::function<QAction*(const Context&)> own = {};
    };
    // Every command, in the order of registration.
    static const QList<Row>& rows();
    static bool existsIn(Launches launches, int launchMode);

    ActionCatalogue(Context context, QObject* parent);

    // Registers the rows that exist in the launch mode (1 standalone, 2
    // external editor, 3 plug-in server). An identifier some other owner
    // holds already is logged and its command left without an action.
    void registerActions(int launchMode);
    QAction* action(const QString& identifier) const { return m_actions.value(identifier); }
    QStringList identifiers() const { return m_order; }
    Context& context() { return m_context; }

    // The help pages, held as settings ("Help/<name>") with the maker's pages
    // as defaults: "tutorials", "manual", "keyboardShortcuts" and "support"
    // are the application's translatable addresses; "supportRequest" and
    // "download" are fixed.
    static QString helpAddress(const QString& page);

private:
    Context m_context;
    QHash<QString, QAction*> m_actions;
    QStringList m_order;
};
