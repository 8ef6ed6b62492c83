/*
 * Keeps the application's actions by identifier, with their default shortcuts, and keeps each
 * tooltip in step with its action's shortcut. addAction stores description, category and tooltip
 * text as dynamic properties on the action; the later setters and updateToolTip work from those. A
 * change to an action refreshes its tooltip through the changed signal.
 */
#include "ShortcutManager.h"

#include <QAction>

ShortcutManager::ShortcutManager(QObject *parent)
    : QObject(parent)
{
}

ShortcutManager *ShortcutManager::instance()
{
    // Never deleted, so it stays valid until the process ends.
    static ShortcutManager *manager = new ShortcutManager;
    return manager;
}

QAction *ShortcutManager::addAction(const QString &identifier, const QString &description,
                                    const QList<QKeySequence> &defaultShortcuts, QObject *parent)
{
    // An identifier already in use gives null, and the existing action stays as it was.
    if (action(identifier))
        return nullptr;
    QAction *created = new QAction(description, parent ? parent : this);
    created->setShortcutContext(Qt::ApplicationShortcut);
    created->setShortcuts(defaultShortcuts);
    created->setProperty("identifier", identifier);
    created->setProperty("description", description);
    created->setProperty("category", QStringList());
    created->setProperty("toolTipBase", description);
    created->setProperty("autoToolTip", true);
    m_actions.insert(identifier, created);
    m_defaults.insert(identifier, defaultShortcuts);
    connect(created, &QAction::changed, this, [created]() { updateToolTip(created); });
    updateToolTip(created);
    return created;
}

QAction *ShortcutManager::action(const QString &identifier) const
{
    return m_actions.value(identifier).data();
}

QList<QKeySequence> ShortcutManager::defaultShortcuts(const QString &identifier) const
{
    return m_defaults.value(identifier);
}

void ShortcutManager::setDefaultCategory(const QString &identifier, const QStringList &category)
{
    QAction *target = action(identifier);
    // Fills in only an empty category, so the first one set is kept.
    if (target && target->property("category").toStringList().isEmpty())
        target->setProperty("category", category);
}

void ShortcutManager::setToolTip(const QString &identifier, const QString &text)
{
    QAction *target = action(identifier);
    if (!target)
        return;
    target->setProperty("toolTipBase",
                        text.isEmpty() ? target->property("description").toString() : text);
    updateToolTip(target);
}

void ShortcutManager::updateToolTip(QAction *action)
{
    if (!action->property("autoToolTip").toBool())
        return;
    QString tip = action->property("toolTipBase").toString();
    const QKeySequence shortcut = action->shortcut();
    // Shows the primary shortcut only, as in "Undo (Ctrl+Z)".
    if (!shortcut.isEmpty())
        tip += QStringLiteral(" (%1)").arg(shortcut.toString(QKeySequence::NativeText));
    // Setting the tooltip emits changed, which leads back here; the second call finds the text
    // equal and stops.
    if (action->toolTip() != tip)
        action->setToolTip(tip);
}
