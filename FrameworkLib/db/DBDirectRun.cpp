/*
 * Feeds a query's prepared statements by slot number and keeps the values its steps set on the
 * way. A slot answers with its set value first, then with the query's own value, found through the
 * slot table when there is one, or else by a name lookup that the slot remembers. bind() follows
 * that order for each parameter of a statement, and next() moves list elements into slots for it.
 * The statements and the query's values are borrowed by reference and have to outlive the run.
 */
#include "DBDirectRun.h"

#include "DBDirectStatement.h"
#include "DBParameter.h"
#include "DBSlotTable.h"

DBDirectRun::DBDirectRun(const QVector<DBDirectStatement*>& statements, const Values& values)
    : m_statements(statements)
    , m_values(values)
    , m_table(DBSlotTable::of(values))
    , m_slots(DBParameter::slotCount())
{
}

void DBDirectRun::reach(int slot)
{
    if (slot >= m_slots.size())
        m_slots.resize(qMax(slot + 1, DBParameter::slotCount()));
}

const QVariant* DBDirectRun::given(int index, Slot& slot, const QString& name)
{
    if (m_table)
        return m_table->value(index);
    // A miss is remembered too, as a null pointer with lookedUp set, so an absent name is not
    // hashed again.
    if (!slot.lookedUp) {
        slot.lookedUp = true;
        const auto found = m_values.constFind(name);
        slot.given = found != m_values.constEnd() ? &found.value() : nullptr;
    }
    return slot.given;
}

const QVariant& DBDirectRun::valueOf(int index, const QString& name)
{
    static const QVariant null;
    reach(index);
    Slot& slot = m_slots[index];
    if (slot.isSet)
        return slot.found;
    const QVariant* value = given(index, slot, name);
    return value ? *value : null;
}

const QVariant& DBDirectRun::value(const DBParameter& name)
{
    return valueOf(name.slot(), name.name());
}

void DBDirectRun::set(const DBParameter& name, const QVariant& value)
{
    reach(name.slot());
    Slot& slot = m_slots[name.slot()];
    slot.found = value;
    slot.isSet = true;
    // The new value need not match any text in the query's table, so bind() must take the value
    // itself; setFrom() puts the link back afterwards.
    slot.textOf = -1;
}

void DBDirectRun::setFrom(const DBParameter& name, const DBParameter& from)
{
    reach(qMax(name.slot(), from.slot()));
    const Slot& source = m_slots.at(from.slot());
    // Read before set(), which resets it to -1. Links are followed to their origin: if A was set
    // from slot 4 and B is then set from A, B also gets 4.
    const int textOf = source.isSet ? source.textOf : from.slot();
    set(name, value(from));
    m_slots[name.slot()].textOf = textOf;
}

int DBDirectRun::bind(int index)
{
    DBDirectStatement& target = statement(index);
    const QVector<int>& slotsOf = target.parameterSlots();
    const QVector<QString>& names = target.parameterNames();
    for (int i = 0; i < slotsOf.size(); ++i) {
        // Bound in place: text is not copied, and the slots and the query's
        // values outlive the run.
        const int slot = slotsOf.at(i);
        reach(slot);
        const Slot& held = m_slots.at(slot);
        const int textSlot = held.isSet ? held.textOf : slot;
        const DBSlotTable::Text utf8 = m_table && textSlot >= 0 ? m_table->utf8(textSlot) : DBSlotTable::Text();
        // The bind call stands before m_bound, so the remaining parameters are still bound after a
        // failure, while m_bound stays false for the rest of the run.
        m_bound = (utf8.bytes ? target.bindUtf8(i + 1, utf8.bytes, utf8.size)
                              : target.bind(i + 1, valueOf(slot, names.at(i)))) &&
                  m_bound;
    }
    return index;
}

// Looks only at the query's own value: a value set() under this name does not change the list. The
// caller must have reached the slot.
const QVariantList* DBDirectRun::listOf(int index, const QString& name)
{
    Slot& slot = m_slots[index];
    const QVariant* list = given(index, slot, name);
    if (!list)
        return nullptr;
    if (list->userType() == QMetaType::QVariantList)
        return static_cast<const QVariantList*>(list->constData());
    if (slot.converted.isEmpty())
        slot.converted = list->toList();
    return &slot.converted;
}

const QVariantList* DBDirectRun::list(const DBParameter& key)
{
    reach(key.slot());
    return listOf(key.slot(), key.name());
}

bool DBDirectRun::atEnd(const DBParameter& key)
{
    reach(key.slot());
    const QVariantList* list = listOf(key.slot(), key.name());
    return !list || m_slots[key.slot()].position >= list->size();
}

bool DBDirectRun::next(const DBParameter& key, const DBParameter& name)
{
    // Both slots are reached first, because growing the vector inside set() would move the slot
    // held here. A list of two elements gives true twice; the third call gives false and leaves
    // name at the second element.
    reach(qMax(key.slot(), name.slot()));
    const QVariantList* list = listOf(key.slot(), key.name());
    Slot& slot = m_slots[key.slot()];
    if (!list || slot.position >= list->size())
        return false;
    set(name, list->at(slot.position++));
    return true;
}

bool DBDirectRun::foundId(int index, qint64& id)
{
    return statement(index).firstColumn(id);
}

bool DBDirectRun::lastInsertId(int index, qint64& id)
{
    // The id belongs to the connection's latest successful insert, so ask right after the insert
    // ran; 0 means the connection has made none.
    id = statement(index).lastInsertId();
    return id != 0;
}
