/*
 * Runs queued build functions one per shot of a zero-interval timer, or in a row when input or a
 * caller needs them. Both ways go through runOne(), whose m_building flag keeps a nested event
 * loop or call from starting another part meanwhile. finish() and cancel() both set m_finished and
 * take the event filter off the application, and finished() is sent at most once.
 */
#include "PanelBuildQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

PanelBuildQueue::PanelBuildQueue(QWidget* window) : QObject(window), m_window(window)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &PanelBuildQueue::buildNext);
}

PanelBuildQueue::~PanelBuildQueue()
{
    stopWatching();
}

void PanelBuildQueue::add(std::function<void()> build, std::function<bool()> due)
{
    if (build)
        m_pending.push_back({ std::move(build), std::move(due) });
}

void PanelBuildQueue::start()
{
    if (m_started)
        return;
    m_started = true;
    // An empty queue sends finished() from inside this call, so receivers have to be connected
    // before it.
    if (m_pending.empty()) {
        finish();
        return;
    }
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        m_watching = true;
    }
    m_idle.start();
}

void PanelBuildQueue::resume()
{
    if (m_started && !m_finished && !m_pending.empty() && !m_idle.isActive())
        m_idle.start();
}

void PanelBuildQueue::buildAll()
{
    if (m_building)
        return;
    m_idle.stop();
    const bool any = !m_pending.empty();
    // Parts are built here without asking whether they are due.
    while (!m_pending.empty())
        runOne(m_pending.begin());
    if (any)
        finish();
}

void PanelBuildQueue::cancel()
{
    m_idle.stop();
    m_pending.clear();
    m_finished = true;
    stopWatching();
}

void PanelBuildQueue::stopWatching()
{
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_watching = false;
}

void PanelBuildQueue::buildNext()
{
    if (m_building || m_pending.empty())
        return;
    auto part = m_pending.begin();
    // The first due part is taken, not the first part: with A not due and B due, B is built and A
    // keeps its place at the front.
    while (part != m_pending.end() && part->due && !part->due())
        ++part;
    if (part == m_pending.end()) {
        if (m_builtSinceWaiting) {
            m_builtSinceWaiting = false;
            emit waiting();
        }
        return;
    }
    runOne(part);
    m_builtSinceWaiting = true;
    if (m_pending.empty())
        finish();
    else
        m_idle.start();
}

void PanelBuildQueue::runOne(std::deque<Part>::iterator part)
{
    // Moved out and erased before it runs: the build may add parts, which invalidates deque
    // iterators, or cancel the queue.
    std::function<void()> build = std::move(part->build);
    m_pending.erase(part);
    m_building = true;
    build();
    m_building = false;
}

void PanelBuildQueue::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    stopWatching();
    emit finished();
}

bool PanelBuildQueue::isInputToWindow(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_window)
        return false;
    // A menu or dialog of the window is a top-level of its own, parented
    // to a widget of the window.
    QWidget* top = widget->window();
    // Climbs from top-level to top-level: a menu of a dialog leads to the dialog, then to the
    // window. One without a parent ends the climb.
    while (top != m_window && top->parentWidget())
        top = top->parentWidget()->window();
    return top == m_window;
}

bool PanelBuildQueue::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // A shortcut is looked up after its override event: what it acts on
    // exists by then.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
        if (isInputToWindow(watched))
            buildAll();
        break;
    default:
        break;
    }
    // The event is not consumed, so the widget still gets it once the parts are built.
    return QObject::eventFilter(watched, event);
}
