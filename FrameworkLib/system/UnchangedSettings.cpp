/*
 * Answers whether a settings write or removal can be skipped, giving false whenever that is not
 * certain.
 */
#include "UnchangedSettings.h"

bool UnchangedSettings::holds(const QSettings& store, const QString& key, const QVariant& value)
{
    const QVariant stored = store.value(key);
    if (!stored.isValid() || !value.isValid())
        return false;
    if (stored.userType() == value.userType())
        return stored == value;
    // Only stored text is compared across types: "5" matches the number 5, while "05" does not and
    // counts as a change.
    if (stored.userType() != QMetaType::QString)
        return false;
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return stored.toString() == value.toString();
    default:
        return false;
    }
}

bool UnchangedSettings::lacks(QSettings& store, const QString& key)
{
    // An empty key removes the whole group.
    if (key.isEmpty() || store.contains(key))
        return false;
    // contains sees only the key itself; for "panel" a stored "panel/width" is found here.
    store.beginGroup(key);
    const bool empty = store.allKeys().isEmpty();
    store.endGroup();
    return empty;
}
