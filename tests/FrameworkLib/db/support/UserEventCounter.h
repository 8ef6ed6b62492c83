#pragma once

#include <QEvent>
#include <QObject>

// Counts the events of the program's own types an object is sent.
class UserEventCounter : public QObject
{
public:
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() >= QEvent::User)
            ++events;
        return false;
    }
};
