#pragma once

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

// Parts of a window made after it is up, in the order they were added: one
// on each idle turn once started, and all that are left at once when they
// are needed sooner: a caller asks (buildAll), or, once started, the first
// key, click or wheel turn in the window (or in its own dialogs and menus)
// arrives, before any shortcut or widget sees it. Input to other windows
// leaves it alone. finished() follows the last.
class PanelBuildQueue : public QObject
{
    Q_OBJECT

public:
    // The window is the parent, and the one whose input is watched.
    explicit PanelBuildQueue(QWidget* window);
    ~PanelBuildQueue() override;

    void add(std::function<void()> build);
    bool isEmpty() const { return m_pending.empty(); }
    bool isStarted() const { return m_started; }
    // Begins the idle turns and the watch for input; once.
    void start();
    // Builds what is left now. From inside a build it does nothing: the
    // running loop goes on with the rest.
    void buildAll();
    // Drops what is left, unbuilt; finished() does not follow.
    void cancel();

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildNext();
    void runOne();
    void finish();
    void stopWatching();
    bool isInputToWindow(QObject* watched) const;

    QWidget* m_window;
    std::deque<std::function<void()>> m_pending;
    QTimer m_idle;
    bool m_started = false;
    bool m_building = false;
    bool m_watching = false;
    bool m_finished = false;
};
