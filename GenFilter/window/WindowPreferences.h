#pragma once

#include <QObject>

class PreferencesManager;
class QAction;
class QMainWindow;

// The preferences of the main window: its page registry with the pages this
// launch has, and the "Preferences..." command under Edit (Ctrl+,).
class WindowPreferences : public QObject
{
    Q_OBJECT

public:
    // Registers the pages, first of the window's parts, so that every part
    // made later can open them; a restart asked for by a page closes the
    // window.
    explicit WindowPreferences(QMainWindow* window, int launchMode, bool standalone);
    // The command, once the menus and the panel docks are there.
    void addCommand();

    PreferencesManager* manager() const { return manager_; }
    QAction* command() const { return command_; }

    // The window's pages that exist in this launch, by key name, with their
    // order. Pages whose class is not built yet are said once in the log.
    static void registerPreferencesPanes(PreferencesManager& manager, int launchMode, bool standalone,
                                         QObject* window = nullptr);

private:
    QMainWindow* window_;
    PreferencesManager* manager_;
    QAction* command_ = nullptr;
};
