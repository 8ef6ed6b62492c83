/*
 * Keeps texts in nested maps, bundle to table to key, with one mutex taken by each operation, so a
 * reader sees a text either before or after a change.
 */
#include "StringTable.h"

StringTable& StringTable::instance()
{
    static StringTable table;
    return table;
}

void StringTable::AddBundle(const std::string& bundleId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The index operator creates an empty bundle when missing and leaves the tables of an existing
    // one alone.
    bundles_[bundleId];
}

void StringTable::SetString(const std::string& bundleId, const std::string& table, const std::string& key,
                            const std::string& value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bundles_[bundleId][table][key] = value;
}

void StringTable::RemoveBundle(const std::string& bundleId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bundles_.erase(bundleId);
}

bool StringTable::HasBundle(const std::string& bundleId) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bundles_.count(bundleId) != 0;
}

std::optional<std::string> StringTable::Find(const std::string& bundleId, const std::string& table,
                                             const std::string& key) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Uses find() because the index operator would add empty entries for missing names.
    auto const bundle = bundles_.find(bundleId);
    if (bundle == bundles_.end())
        return std::nullopt;
    auto const tableIt = bundle->second.find(table);
    if (tableIt == bundle->second.end())
        return std::nullopt;
    auto const entry = tableIt->second.find(key);
    if (entry == tableIt->second.end())
        return std::nullopt;
    // Returns a copy made under the lock, so later changes cannot affect it.
    return entry->second;
}
