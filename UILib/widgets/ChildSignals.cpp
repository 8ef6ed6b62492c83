#include "ChildSignals.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

void ChildSignals::cutFrom(QObject* owner)
{
    if (!owner)
        return;
    // A child holding the focus gives it up first, while the owner is still
    // whole, so an edit in progress ends (and is kept) as it would have.
    if (auto* widget = qobject_cast<QWidget*>(owner)) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && widget->isAncestorOf(focused))
            focused->clearFocus();
    }
    const QList<QObject*> descendants = owner->findChildren<QObject*>();
    for (QObject* descendant : descendants)
        QObject::disconnect(descendant, nullptr, owner, nullptr);
}
