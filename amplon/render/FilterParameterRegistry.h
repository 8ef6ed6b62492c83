#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <mutex>

#include "FilterParameters.h"

namespace amplon {

// The process-wide list of the filters' parameters: key, value type (the
// QVariant type number), default and display name, and a table of tags per
// key. The tag "DNSe" marks a key that is never stored; any other tag is a
// filter mode ("FiMO") in which the key is not stored. Adding a key again
// replaces its entry. Safe to use from several threads.
// What is known of one key: its value type, its default and a short
// English description ("Crop Left").
struct FilterParameterInfo
{
    int type = 0;
    QVariant defaultValue;
    QString description;
};

class FilterParameterRegistry
{
public:
    static FilterParameterRegistry& Instance();

    void defineParameter(int key, int type, QVariant const& defaultValue, QString const& description);
    void addParameterAttribute(int key, int attribute);

    // 0 when the key is not registered.
    int parameterType(int key) const;
    // Empty when the key is not registered.
    QString parameterDescription(int key) const;
    // Every attribute added to the key, in the order added; none for most.
    QList<int> parameterAttributes(int key) const;
    bool IsRegistered(int key) const;
    // Every registered key with its default.
    FilterParameters Defaults() const;
    // parameters without the keys that are not stored in its filter mode.
    FilterParameters FilteredCopy(FilterParameters const& parameters) const;

private:
    mutable std::mutex lock;
    QMap<int, FilterParameterInfo> entries;
    QMap<int, QList<int>> tags;
};

} // namespace amplon
