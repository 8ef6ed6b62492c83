#pragma once

#include <QHash>
#include <QString>

class ContextGrabber;

// Which grabber holds each key context ("Delete", "Arrows"): at most one
// per name, not owned. The application keeps the process's table; the main
// window asks it before it handles a context key itself. GUI thread only.
class ContextGrabberTable
{
public:
    // The process's table.
    static ContextGrabberTable& instance();

    // Null when nobody holds the context.
    ContextGrabber* grabber(const QString& context) const { return grabbers_.value(context); }
    // Replaces whoever held the grabber's own context.
    void setGrabber(ContextGrabber* grabber);
    // How many entries went (0 or 1).
    int removeGrabber(const QString& context);

private:
    QHash<QString, ContextGrabber*> grabbers_;
};
