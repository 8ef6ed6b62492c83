#pragma once

#include "Notification.h"
#include "NotificationManager.h"

#include <QLabel>
#include <QStringList>

// The texts of the notices the manager shows now.
inline QStringList shownNoticeTexts(const NotificationManager& notices)
{
    QStringList texts;
    for (Notification* notice : notices.shownNotifications()) {
        if (!notice->isVisible() || !notice->widget())
            continue;
        QList<QLabel*> labels = notice->widget()->findChildren<QLabel*>();
        if (auto* label = qobject_cast<QLabel*>(notice->widget()))
            labels.prepend(label);
        for (QLabel* label : labels)
            if (!label->text().isEmpty())
                texts << label->text();
    }
    return texts;
}

// The texts of the notices of one kind (the identifier they were shown
// under) that the manager shows now.
inline QStringList shownNoticeTexts(const NotificationManager& notices, const QString& kind)
{
    QStringList texts;
    for (Notification* notice : notices.shownNotifications())
        for (QLabel* label : notice->findChildren<QLabel*>())
            if (label->property("identifier").toString() == kind)
                texts << label->text();
    return texts;
}
