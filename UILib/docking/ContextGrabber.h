#pragma once

#include <QObject>
#include <QString>

class ContextGrabberTable;

// Lets a widget claim a key context while it has the focus: the main window
// then hands the context's keys (Delete as key -1, the arrow keys) to the
// grabber's actionRequested instead of acting itself. Parented to its owner,
// so it goes (and gives the context up) with it.
class ContextGrabber : public QObject
{
    Q_OBJECT

public:
    // table: null for the process's table.
    ContextGrabber(ContextGrabberTable* table, const QString& context, QObject* parent);
    ~ContextGrabber() override;

    const QString& context() const { return context_; }
    // Becomes the context's receiver, displacing any other.
    void grab();
    // Gives the context up when this grabber holds it.
    void release();
    bool isGrabbing() const;
    void requestAction(int key, Qt::KeyboardModifiers modifiers);

signals:
    void actionRequested(int key, Qt::KeyboardModifiers modifiers);

private:
    ContextGrabberTable* table_;
    QString context_;
};
