#pragma once

#include <QObject>
#include <QString>

#include <functional>

class FilterWindow;
class QAction;
class QMenu;
class QMenuBar;
class PresetManager;

// The developer and support menu at the end of the menu bar, built only
// when "FilterWindow/DebugMenu" is set in the shared settings or Alt was
// held as the program started. Its switches keep their state in the
// settings group "Debug" (follow: the check mark is stored; flip: the
// stored value is negated), some asking for a restart since they are read
// at start; its commands run once. Texts are the developers' own and not
// translated.
class DebugMenu : public QObject
{
    Q_OBJECT

public:
    // Whether the menu is shown in this run.
    static bool isWanted();
    // The thread counts the menu offers; a stored count outside them checks
    // none.
    static constexpr int MostThreads = 8;

    // Adds the menu to the bar; null when it is not wanted (unless forced).
    static DebugMenu* build(QMenuBar* bar, FilterWindow* window, bool force = false);

    QMenu* menu() const { return m_menu; }
    QMenu* actionsMenu() const { return m_actions; }
    QMenu* renderingMenu() const { return m_rendering; }

private:
    DebugMenu(QMenuBar* bar, FilterWindow* window);
    enum Reaction { Follow, Flip, FollowAndRestart, FlipAndRestart };
    QAction* addSwitch(QMenu* menu, const QString& text, const QString& key, bool byDefault, Reaction reaction);
    void showBanner(const QString& name, bool on);
    void addThreadCount(QMenu* rendering);
    void addAnalyticsMenu();
    void addActionsMenu();
    void addRenderingMenu();
    void clearThumbnailCache();
    void forceGpuAnalytics();
    // A modal manage-presets dialog over the family; no entry without one.
    void addManageEntry(QMenu* menu, const QString& text, PresetManager* manager);
    static void logAccessibilityTree();
    void addCommand(QMenu* menu, const QString& text, std::function<void()> run);

    FilterWindow* m_window;
    QMenu* m_menu = nullptr;
    QMenu* m_actions = nullptr;
    QMenu* m_rendering = nullptr;
    bool m_lateEntriesPlaced = false;
};
