#include "ShortcutManager.h"

#include "LogToConsole.h"

#include "ProductFolders.h"
#include "SettingsManager.h"
#include "ShortcutsPreset.h"
#include "ShortcutsPresetManager.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

ShortcutManager::ShortcutManager(QObject *parent)
    : QObject(parent), m_currentPreset(new ShortcutsPreset(this))
{
}

ShortcutsPreset *ShortcutManager::currentPreset() const
{
    return m_currentPreset;
}

ShortcutsPresetManager *ShortcutManager::presetManager()
{
    // Made on first use rather than with the manager: the registry exists
    // before the application has set up its folders.
    if (!m_presetManager) {
        m_presetManager = new ShortcutsPresetManager(this, this);
        const QString factory = QFileInfo(SettingsManager::defaultFactorySettingsFolder()).path();
        m_presetManager->load(true, userProductFolder(), factory);
    }
    return m_presetManager;
}

void ShortcutManager::reset()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        if (it.value())
            it.value()->setShortcuts(m_defaults.value(it.key()));
    }
    m_currentPreset->clear();
}

void ShortcutManager::loadPreset(ShortcutsPreset *preset)
{
    if (!preset)
        return;
    emit aboutToReload();
    reset();
    m_currentPreset->fromJson(preset->toJson());
    const QStringList identifiers = preset->identifiers();
    for (const QString &identifier : identifiers) {
        if (QAction *target = action(identifier))
            target->setShortcuts(preset->shortcuts(identifier));
    }
    emit reloaded();
}

void ShortcutManager::storeChangedShortcuts(ShortcutsPreset *preset) const
{
    if (!preset)
        return;
    preset->clear();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        if (!it.value() || !m_defaults.contains(it.key()))
            continue;
        const QList<QKeySequence> current = it.value()->shortcuts();
        if (current != m_defaults.value(it.key()))
            preset->setShortcuts(it.key(), current);
    }
}

ShortcutManager *ShortcutManager::instance()
{
    static ShortcutManager *manager = new ShortcutManager;
    return manager;
}

QAction *ShortcutManager::addAction(const QString &identifier, const QString &description,
                                    const QList<QKeySequence> &defaultShortcuts, QObject *parent)
{
    if (action(identifier))
        return nullptr;
    // Two actions on one key make Qt fire neither: say so where it happens.
    for (const QKeySequence &key : defaultShortcuts) {
        for (const QString &holder : holdersOf(key))
            LogToConsole(QStringLiteral("[Warning] - ShortcutManager: %1 takes %2, which %3 holds already")
                             .arg(identifier, key.toString(QKeySequence::PortableText), holder));
    }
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

QStringList ShortcutManager::holdersOf(const QKeySequence &key) const
{
    QStringList holders;
    if (key.isEmpty())
        return holders;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        if (it.value() && it.value()->shortcuts().contains(key))
            holders << it.key();
    }
    holders.sort();
    return holders;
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
    if (!shortcut.isEmpty())
        tip += QStringLiteral(" (%1)").arg(shortcut.toString(QKeySequence::NativeText));
    if (action->toolTip() != tip)
        action->setToolTip(tip);
}
