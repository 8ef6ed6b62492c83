#pragma once

#include "Preset.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QStringList>

// A named set of keyboard shortcuts: per action identifier, the key
// sequences that differ from the action's defaults (an empty list: no
// shortcut at all). Changing the shortcuts emits nothing; the manager that
// changes them saves.
class ShortcutsPreset : public Preset
{
    Q_OBJECT

public:
    explicit ShortcutsPreset(QObject *parent = nullptr);

    void setShortcuts(const QString &identifier, const QList<QKeySequence> &shortcuts);
    bool contains(const QString &identifier) const { return m_shortcuts.contains(identifier); }
    const QList<QKeySequence> &shortcuts(const QString &identifier) const;
    QStringList identifiers() const { return m_shortcuts.keys(); }
    void clear() { m_shortcuts.clear(); }

    // A key sequence from its portable text; empty for text that names no
    // key (an unknown key name, say).
    static QKeySequence fromPortableText(const QString &text);

    // "shortcuts": identifier to an array of portable key-sequence texts.
    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    QHash<QString, QList<QKeySequence>> m_shortcuts;
};
