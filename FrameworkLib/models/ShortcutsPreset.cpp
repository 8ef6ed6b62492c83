#include "ShortcutsPreset.h"

#include <QJsonArray>
#include <QJsonValue>

ShortcutsPreset::ShortcutsPreset(QObject *parent) : Preset(parent) {}

void ShortcutsPreset::setShortcuts(const QString &identifier, const QList<QKeySequence> &shortcuts)
{
    m_shortcuts.insert(identifier, shortcuts);
}

const QList<QKeySequence> &ShortcutsPreset::shortcuts(const QString &identifier) const
{
    static const QList<QKeySequence> none;
    const auto it = m_shortcuts.constFind(identifier);
    return it == m_shortcuts.cend() ? none : it.value();
}

void ShortcutsPreset::readData(const QJsonObject &data)
{
    if (!data.contains(QStringLiteral("shortcuts")))
        return;
    const QJsonObject shortcuts = data.value(QStringLiteral("shortcuts")).toObject();
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it) {
        QList<QKeySequence> sequences;
        const QJsonArray texts = it.value().toArray();
        for (const QJsonValue &text : texts)
            sequences.append(QKeySequence::fromString(text.toString(), QKeySequence::PortableText));
        m_shortcuts.insert(it.key(), sequences);
    }
}

void ShortcutsPreset::writeData(QJsonObject &data) const
{
    QJsonObject shortcuts;
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it) {
        QJsonArray texts;
        for (const QKeySequence &sequence : it.value())
            texts.append(sequence.toString(QKeySequence::PortableText));
        shortcuts.insert(it.key(), texts);
    }
    data.insert(QStringLiteral("shortcuts"), shortcuts);
}
