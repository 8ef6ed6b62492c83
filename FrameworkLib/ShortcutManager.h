#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;

// The keyboard-assignable actions of the program, by identifier. An action
// is registered once; an identifier stays taken while its action lives.
class ShortcutManager : public QObject
{
    Q_OBJECT

public:
    static ShortcutManager *instance();

    // Creates and registers an action with an application-wide shortcut
    // context and the properties "identifier", "description", "category",
    // "toolTipBase" and "autoToolTip". Null when the identifier is taken.
    QAction *addAction(const QString &identifier, const QString &description,
                       const QList<QKeySequence> &defaultShortcuts, QObject *parent = nullptr);
    QAction *action(const QString &identifier) const;
    QList<QKeySequence> defaultShortcuts(const QString &identifier) const;

    // Sets the "category" property when the action has none yet.
    void setDefaultCategory(const QString &identifier, const QStringList &category);
    // The tooltip base (the description when the text is empty); the tooltip
    // shows it with the current shortcut.
    void setToolTip(const QString &identifier, const QString &text);

private:
    explicit ShortcutManager(QObject *parent = nullptr);
    static void updateToolTip(QAction *action);

    QHash<QString, QPointer<QAction>> m_actions;
    QHash<QString, QList<QKeySequence>> m_defaults;
};
