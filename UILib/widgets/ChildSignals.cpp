#include "ChildSignals.h"

#include <QObject>

void ChildSignals::cutFrom(QObject* owner)
{
    if (!owner)
        return;
    const QList<QObject*> descendants = owner->findChildren<QObject*>();
    for (QObject* descendant : descendants)
        QObject::disconnect(descendant, nullptr, owner, nullptr);
}
