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
// leaves it alone. A part may say when an idle turn may make it (its place
// is in view, say): the idle turns pass over it until then, waiting() says
// when only such parts are left, and resume() looks again. finished()
// follows the last.
class PanelBuildQueue : public QObject
{
    Q_OBJECT

public:
    // The window is the parent, and the one whose input is watched.
    explicit PanelBuildQueue(QWidget* window);
    ~PanelBuildQueue() override;

    // due: whether an idle turn may make it now; none: any turn may.
    void add(std::function<void()> build, std::function<bool()> due = {});
    bool isEmpty() const { return m_pending.empty(); }
    bool isStarted() const { return m_started; }
    // Begins the idle turns and the watch for input; once.
    void start();
    // The idle turns go on when a part left waiting may be due now.
    void resume();
    // Builds what is left now. From inside a build it does nothing: the
    // running loop goes on with the rest.
    void buildAll();
    // Drops what is left, unbuilt; finished() does not follow.
    void cancel();

signals:
    // The idle turns made what they may; the parts left wait to be due.
    // Once for each stretch of idle turns that made something.
    void waiting();
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Part
    {
        std::function<void()> build;
        std::function<bool()> due;
    };

    void buildNext();
    void runOne(std::deque<Part>::iterator part);
    void finish();
    void stopWatching();
    bool isInputToWindow(QObject* watched) const;

    QWidget* m_window;
    std::deque<Part> m_pending;
    QTimer m_idle;
    bool m_started = false;
    bool m_building = false;
    bool m_watching = false;
    bool m_finished = false;
    // True at first: the first stall tells too, even with nothing due at
    // start, so that what waits on it (user keys of panels not built) is
    // looked at.
    bool m_builtSinceWaiting = true;
};
