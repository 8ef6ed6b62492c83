/*
 * Stops an owner's descendants from signalling it during its destruction, optionally ending an
 * edit first.
 */
#include "ChildSignals.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

void ChildSignals::endEditAndCutFrom(QObject* owner)
{
    if (auto* widget = qobject_cast<QWidget*>(owner)) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && widget->isAncestorOf(focused))
            focused->clearFocus();
    }
    cutFrom(owner);
}

void ChildSignals::cutFrom(QObject* owner)
{
    if (!owner)
        return;
    // The search is recursive, so grandchildren are cut off too; their connections to other
    // receivers stay.
    const QList<QObject*> descendants = owner->findChildren<QObject*>();
    for (QObject* descendant : descendants)
        QObject::disconnect(descendant, nullptr, owner, nullptr);
}
