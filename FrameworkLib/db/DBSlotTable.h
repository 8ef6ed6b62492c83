#pragma once

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>

// A direct query's values laid out by their names' slots (DBParameter),
// kept beside the named values, with each text's UTF-8 form, the catalog's
// own encoding. Made on the thread that builds the values: the writer then
// reaches each value by index in a short run of memory, instead of looking
// its name up in a hash whose nodes the other thread's allocator spread all
// over, and binds text that SQLite need not convert.
class DBSlotTable
{
public:
    using Values = QHash<QString, QVariant>;

    // UTF-8 bytes held by the table.
    struct Text
    {
        const char* bytes = nullptr;
        int size = 0;
    };

    // Adds the table of the values to them; the values must not change after.
    static void pack(Values& values);
    // The table pack() added to values; null without one.
    static const DBSlotTable* of(const Values& values);

    // The value under the slot's name; null without one.
    const QVariant* value(int slot) const
    {
        return slot < m_slots.size() && m_slots.at(slot).value.isValid() ? &m_slots.at(slot).value : nullptr;
    }
    // The UTF-8 form of the slot's text value; bytes is null when it holds
    // no text.
    Text utf8(int slot) const
    {
        if (slot >= m_slots.size() || m_slots.at(slot).offset < 0)
            return {};
        return { m_utf8.constData() + m_slots.at(slot).offset, m_slots.at(slot).size };
    }
    // Asks the processor to fetch the table and its texts ahead of their use.
    void prefetch() const;

private:
    struct Slot
    {
        QVariant value;
        // Where its UTF-8 form begins in m_utf8; -1 without one.
        int offset = -1;
        int size = 0;
    };

    QVector<Slot> m_slots;
    // Every text one after another.
    QByteArray m_utf8;
};

Q_DECLARE_METATYPE(DBSlotTable)
