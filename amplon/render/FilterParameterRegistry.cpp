/*
 * Holds two maps under one mutex, key to entry and key to tags, which registration fills and the
 * queries read. Results are copied out while the lock is held, so no caller keeps a reference into
 * the maps. The two maps are independent: a key may carry tags before it has an entry, or without
 * one.
 */
#include "FilterParameterRegistry.h"

#include "ParameterKeys.h"
#include "ParameterReaders.h"

namespace amplon {

FilterParameterRegistry& FilterParameterRegistry::Instance()
{
    static FilterParameterRegistry registry;
    return registry;
}

void FilterParameterRegistry::defineParameter(int key, int type, QVariant const& defaultValue,
                                              QString const& description)
{
    std::lock_guard<std::mutex> guard(lock);
    entries.insert(key, FilterParameterInfo{type, defaultValue, description});
}

void FilterParameterRegistry::addParameterAttribute(int key, int attribute)
{
    std::lock_guard<std::mutex> guard(lock);
    // Appends without looking for duplicates; the list is created with the key's first tag.
    tags[key].append(attribute);
}

QList<int> FilterParameterRegistry::parameterAttributes(int key) const
{
    std::lock_guard<std::mutex> guard(lock);
    return tags.value(key);
}

int FilterParameterRegistry::parameterType(int key) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = entries.constFind(key);
    return it == entries.constEnd() ? 0 : it->type;
}

QString FilterParameterRegistry::parameterDescription(int key) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = entries.constFind(key);
    return it == entries.constEnd() ? QString() : it->description;
}

bool FilterParameterRegistry::IsRegistered(int key) const
{
    std::lock_guard<std::mutex> guard(lock);
    return entries.contains(key);
}

FilterParameters FilterParameterRegistry::Defaults() const
{
    std::lock_guard<std::mutex> guard(lock);
    FilterParameters map;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        map.insert(it.key(), it->defaultValue);
    return map;
}

FilterParameters FilterParameterRegistry::FilteredCopy(FilterParameters const& parameters) const
{
    // Reads only the caller's map, so it needs no lock.
    int const mode = parameterAsInt(parameters, keys::FilterMode);
    std::lock_guard<std::mutex> guard(lock);
    FilterParameters copy;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
    {
        QList<int> const keyTags = tags.value(it.key());
        // In mode 0 only DoNotStore drops a key; in any other mode a tag equal to that mode drops
        // it too, and tags for other modes have no effect.
        bool const dropped = keyTags.contains(keys::DoNotStore) || (mode != 0 && keyTags.contains(mode));
        if (!dropped)
            copy.insert(it.key(), it.value());
    }
    return copy;
}

} // namespace amplon
