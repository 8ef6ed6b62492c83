#pragma once

#include "ReconcileRequestEvent.h"

#include <QCoreApplication>
#include <QObject>

#include <utility>
#include <vector>

// Stands in for a request watcher: keeps the notices it receives, in order,
// as (kind, value) pairs.
class RecordingWatcher : public QObject
{
public:
    using Notices = std::vector<std::pair<int, int>>;

    bool event(QEvent* e) override
    {
        if (e->type() != ReconcileRequestEvent::eventType())
            return QObject::event(e);
        auto* notice = static_cast<ReconcileRequestEvent*>(e);
        notices.emplace_back(int(notice->kind()), notice->value());
        return true;
    }

    // Delivers what was posted and hands it over.
    Notices take()
    {
        QCoreApplication::sendPostedEvents(this, ReconcileRequestEvent::eventType());
        Notices out;
        out.swap(notices);
        return out;
    }

    Notices notices;
};
