/*
 * Converts a set of shortcuts between a hash keyed by action identifier and a JSON object of
 * portable key texts. Reading passes each text through fromPortableText, which turns unknown key
 * names into empty sequences, and writing produces the form that reading accepts. An empty list
 * survives the round trip as an empty array. Looking up an absent identifier also gives an empty
 * list, so contains() is what tells the two apart.
 */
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
    // The result is a reference, so the empty answer needs storage that outlives the call.
    static const QList<QKeySequence> none;
    const auto it = m_shortcuts.constFind(identifier);
    return it == m_shortcuts.cend() ? none : it.value();
}

QKeySequence ShortcutsPreset::fromPortableText(const QString &text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // Qt parses an unknown key name to Key_unknown, which is not an empty sequence. Each chord is
    // tested with its modifiers masked off, and one unknown chord rejects the whole sequence.
    for (int i = 0; i < sequence.count(); ++i) {
        if ((sequence[uint(i)] & ~int(Qt::KeyboardModifierMask)) == Qt::Key_unknown)
            return QKeySequence();
    }
    return sequence;
}

void ShortcutsPreset::readData(const QJsonObject &data)
{
    // Data without the entry leaves the set as it is. Otherwise the entries are merged in:
    // identifiers the data does not name keep their keys.
    if (!data.contains(QStringLiteral("shortcuts")))
        return;
    const QJsonObject shortcuts = data.value(QStringLiteral("shortcuts")).toObject();
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it) {
        // Anything but an array holds no keys: the action gets none. An
        // element that names no key stays as an empty sequence in its
        // place, so the keys beside it keep theirs.
        bool damaged = !it.value().isArray();
        QList<QKeySequence> sequences;
        const QJsonArray texts = it.value().toArray();
        for (const QJsonValue &text : texts) {
            const QKeySequence sequence = text.isString() ? fromPortableText(text.toString()) : QKeySequence();
            // An empty text is how an empty sequence is written.
            damaged = damaged || !text.isString() || (sequence.isEmpty() && !text.toString().isEmpty());
            sequences.append(sequence);
        }
        if (damaged)
            LogToConsole(QStringLiteral("[Warning] - ShortcutsPreset: the shortcuts of '%1' are partly unreadable; "
                                        "what cannot be read is no key")
                             .arg(it.key()));
        m_shortcuts.insert(it.key(), sequences);
    }
}

void ShortcutsPreset::writeData(QJsonObject &data) const
{
    QJsonObject shortcuts;
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it) {
        // Empty sequences are written as empty texts, so the later ones keep their positions.
        QJsonArray texts;
        for (const QKeySequence &sequence : it.value())
            texts.append(sequence.toString(QKeySequence::PortableText));
        shortcuts.insert(it.key(), texts);
    }
    data.insert(QStringLiteral("shortcuts"), shortcuts);
}
