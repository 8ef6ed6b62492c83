#include "DBSlotTable.h"

#include "DBParameter.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace {

// Not a parameter name: statements' names begin with ':'.
const QString kKey = QStringLiteral("slot table");

// SQLite and Qt turn an unpaired surrogate into different bytes, and SQLite
// reads a leading U+FEFF or U+FFFE of UTF-16 text as a byte-order mark: such
// text keeps going in as UTF-16, as it always has.
bool convertsAlike(const QString& text)
{
    if (!text.isEmpty() && (text.front() == QChar(0xfeff) || text.front() == QChar(0xfffe)))
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

const int kCacheLine = 64;

void prefetchRange(const void* start, size_t bytes)
{
    const char* at = static_cast<const char*>(start);
    for (size_t offset = 0; offset < bytes; offset += kCacheLine)
        __builtin_prefetch(at + offset);
}

} // namespace

void DBSlotTable::pack(Values& values)
{
    values.remove(kKey);
    // Sized once: the slots of one query's names lie far apart.
    QVarLengthArray<std::pair<int, const QVariant*>, 64> given;
    int count = 0;
    int textLength = 0;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        given.append({ DBParameter(it.key()).slot(), &it.value() });
        count = std::max(count, given.last().first + 1);
        if (it.value().userType() == QMetaType::QString)
            textLength += static_cast<const QString*>(it.value().constData())->size();
    }
    DBSlotTable table;
    table.m_slots.resize(count);
    // Every text in one block, in slot order.
    table.m_utf8.reserve(textLength * 3);
    std::sort(given.begin(), given.end());
    for (const auto& entry : given) {
        Slot& slot = table.m_slots[entry.first];
        slot.value = *entry.second;
        if (slot.value.userType() != QMetaType::QString || slot.value.isNull())
            continue;
        const auto* text = static_cast<const QString*>(slot.value.constData());
        if (!convertsAlike(*text))
            continue;
        slot.offset = table.m_utf8.size();
        table.m_utf8 += text->toUtf8();
        slot.size = table.m_utf8.size() - slot.offset;
    }
    values.insert(kKey, QVariant::fromValue(table));
}

const DBSlotTable* DBSlotTable::of(const Values& values)
{
    const auto found = values.constFind(kKey);
    if (found == values.constEnd() || found.value().userType() != qMetaTypeId<DBSlotTable>())
        return nullptr;
    return static_cast<const DBSlotTable*>(found.value().constData());
}

void DBSlotTable::prefetch() const
{
    prefetchRange(m_slots.constData(), size_t(m_slots.size()) * sizeof(Slot));
    prefetchRange(m_utf8.constData(), size_t(m_utf8.size()));
}
