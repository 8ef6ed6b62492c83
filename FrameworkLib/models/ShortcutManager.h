#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class ShortcutsPreset;
class ShortcutsPresetManager;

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
    // The identifiers of the live actions that have the key among their
    // shortcuts; a new action whose default key is held is logged.
    QStringList holdersOf(const QKeySequence &key) const;
    QList<QKeySequence> defaultShortcuts(const QString &identifier) const;

    // Sets the "category" property when the action has none yet.
    void setDefaultCategory(const QString &identifier, const QStringList &category);
    // The tooltip base (the description when the text is empty); the tooltip
    // shows it with the current shortcut.
    void setToolTip(const QString &identifier, const QString &text);

    // The current shortcut set: the shortcuts that differ from the defaults.
    ShortcutsPreset *currentPreset() const;
    // The named shortcut sets, loaded (with "Defaults") from the product
    // folders when first asked for.
    ShortcutsPresetManager *presetManager();
    // Defaults first, then the preset's shortcuts (identifiers without an
    // action stay in the current set without effect).
    void loadPreset(ShortcutsPreset *preset);
    // Empties the preset and fills it with every action's shortcuts that
    // differ from its defaults. Emits nothing; the caller saves.
    void storeChangedShortcuts(ShortcutsPreset *preset) const;

public slots:
    // Every action gets its default shortcuts; the current set is emptied.
    void reset();

signals:
    void aboutToReload();
    void reloaded();

private:
    explicit ShortcutManager(QObject *parent = nullptr);
    static void updateToolTip(QAction *action);

    QHash<QString, QPointer<QAction>> m_actions;
    QHash<QString, QList<QKeySequence>> m_defaults;
    ShortcutsPreset *m_currentPreset;
    ShortcutsPresetManager *m_presetManager = nullptr;
};
