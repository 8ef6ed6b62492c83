#include "ShortcutsPreset.h"

#include "LogToConsole.h"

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

namespace {

// One stored key sequence; false for anything but text that names keys.
bool readSequence(const QJsonValue &value, QKeySequence *sequence)
{
    if (!value.isString())
        return false;
    *sequence = ShortcutsPreset::fromPortableText(value.toString());
    return !sequence->isEmpty();
}

} // namespace

QKeySequence ShortcutsPreset::fromPortableText(const QString &text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    for (int i = 0; i < sequence.count(); ++i) {
        if ((sequence[uint(i)] & ~int(Qt::KeyboardModifierMask)) == Qt::Key_unknown)
            return QKeySequence();
    }
    return sequence;
}

void ShortcutsPreset::readData(const QJsonObject &data)
{
    if (!data.contains(QStringLiteral("shortcuts")))
        return;
    const QJsonObject shortcuts = data.value(QStringLiteral("shortcuts")).toObject();
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it) {
        // A damaged entry counts as absent: the action keeps its defaults
        // rather than losing every key.
        bool readable = it.value().isArray();
        QList<QKeySequence> sequences;
        const QJsonArray texts = it.value().toArray();
        for (const QJsonValue &text : texts) {
            QKeySequence sequence;
            if (!readSequence(text, &sequence)) {
                readable = false;
                break;
            }
            sequences.append(sequence);
        }
        if (!readable) {
            LogToConsole(QStringLiteral("[Warning] - ShortcutsPreset: the shortcuts of '%1' are unreadable; "
                                        "its defaults stay")
                             .arg(it.key()));
            continue;
        }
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
