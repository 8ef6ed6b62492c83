/*
 * Folds the records of a batch into one pending change type plus parallel lists of positions.
 * pushChanges resets the type and passes each record to addRecord, which asks mergeTypes whether
 * the record fits before it touches any list.
 */
#include "PendingChanges.h"

#include "LogToConsole.h"

#include <algorithm>

void PendingChanges::clear()
{
    *this = PendingChanges();
}

bool PendingChanges::mergeTypes(ChangeType pending, ChangeType next, ChangeType* merged)
{
    if (pending == ChangeType::NoChange || pending == next) {
        *merged = next;
        return true;
    }
    const bool moveAndData = (pending == ChangeType::Moved && next == ChangeType::DataChanged)
        || (pending == ChangeType::DataChanged && next == ChangeType::Moved);
    if (moveAndData) {
        *merged = ChangeType::Moved;
        return true;
    }
    // The output stays unwritten here, so callers must check the result first.
    return false;
}

void PendingChanges::insertSorted(const Index& from)
{
    // The search relies on the list being sorted already; equal positions are kept as duplicates.
    pendingFromSorted.insert(std::lower_bound(pendingFromSorted.begin(), pendingFromSorted.end(), from), from);
}

bool PendingChanges::addRecord(const PendingChangeRecord& record)
{
    // Returning before the merge keeps an arrival from setting the type or clashing with it.
    if (record.type == ChangeType::NoChange || record.type == ChangeType::Inserted)
        return false;
    ChangeType merged = ChangeType::NoChange;
    if (!mergeTypes(pendingType, record.type, &merged)) {
        LogToConsole(QStringLiteral("[Error] - OrderedMediaItemsModel::pushChanges: Mixed change types. ct1: %1 ct2: %2")
                         .arg(int(pendingType))
                         .arg(int(record.type)));
        return false;
    }
    pendingType = merged;
    // All lists grow together only after the merge succeeded, so moveFrom and moveTo stay paired
    // by index, even for records that aren't moves.
    insertSorted(record.from());
    pendingFromList.append(record.from());
    moveFrom.append(record.from());
    moveTo.append(record.to());
    return true;
}

void PendingChanges::pushChanges(const QVector<PendingChangeRecord>& records, const QVector<int>& roles)
{
    // Order matters for clashing types: after Moved, a Removed record is dropped and the batch
    // stays Moved.
    pendingType = ChangeType::NoChange;
    for (const PendingChangeRecord& record : records)
        addRecord(record);
    if (pendingType != ChangeType::DataChanged)
        pendingRoles = roles;
}
