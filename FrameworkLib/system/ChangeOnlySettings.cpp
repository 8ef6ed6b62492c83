/*
 * Compares each write with what the store holds, skips those it can tell would change nothing, and
 * offers the rest to SettingsWriteBatch before writing them itself. The batch names entries by
 * their full key, so fullKey and keysAsHeld translate between that and keys relative to the
 * current group. Single reads ask the batch first and the file second, and holds and lacks go
 * through those reads, so a write is compared with the pending state and not with the file alone.
 */
#include "ChangeOnlySettings.h"

#include "SettingsWriteBatch.h"

ChangeOnlySettings::ChangeOnlySettings(QObject* parent)
    : QSettings(parent)
{
}

ChangeOnlySettings::ChangeOnlySettings(const QString& fileName, Format format, QObject* parent)
    : QSettings(fileName, format, parent)
{
}

namespace {

// The key as the whole file names it, this object's group before it.
QString fullKey(const QSettings& settings, const QString& key)
{
    // In the group "panels" the key "width" becomes "panels/width", and an empty key becomes
    // "panels", the group itself.
    const QString group = settings.group();
    if (group.isEmpty())
        return key;
    return key.isEmpty() ? group : group + QLatin1Char('/') + key;
}

} // namespace

void ChangeOnlySettings::setValue(const QString& key, const QVariant& value)
{
    const QString full = fullKey(*this, key);
    // Done before the comparison, so a write that is then skipped as unchanged is noted too.
    if (!SettingsWriteBatch::isHolding())
        SettingsWriteBatch::noteWrittenBeside(*this, full, false);
    if (holds(key, value))
        return;
    if (!SettingsWriteBatch::hold(*this, full, value))
        QSettings::setValue(key, value);
}

void ChangeOnlySettings::remove(const QString& key)
{
    const QString full = fullKey(*this, key);
    if (!SettingsWriteBatch::isHolding())
        SettingsWriteBatch::noteWrittenBeside(*this, full, true);
    if (lacks(key))
        return;
    // An empty optional stands for a removal. QSettings gets the short key because it adds the
    // group itself.
    if (!SettingsWriteBatch::hold(*this, full, std::nullopt))
        QSettings::remove(key);
}

QVariant ChangeOnlySettings::value(const QString& key, const QVariant& defaultValue) const
{
    // Two layers: the outer optional tells whether the batch has an entry for the key, and an
    // empty inner one is a held removal, which reads as the default.
    if (const auto held = SettingsWriteBatch::held(*this, fullKey(*this, key)))
        return held->value_or(defaultValue);
    return QSettings::value(key, defaultValue);
}

bool ChangeOnlySettings::contains(const QString& key) const
{
    if (const auto held = SettingsWriteBatch::held(*this, fullKey(*this, key)))
        return held->has_value();
    return QSettings::contains(key);
}

QStringList ChangeOnlySettings::allKeys() const
{
    return keysAsHeld();
}

QStringList ChangeOnlySettings::childKeys() const
{
    if (!SettingsWriteBatch::isHolding())
        return QSettings::childKeys();
    QStringList keys;
    for (const QString& key : keysAsHeld())
        if (!key.contains(QLatin1Char('/')))
            keys.append(key);
    return keys;
}

QStringList ChangeOnlySettings::childGroups() const
{
    if (!SettingsWriteBatch::isHolding())
        return QSettings::childGroups();
    QStringList groups;
    for (const QString& key : keysAsHeld()) {
        const int slash = key.indexOf(QLatin1Char('/'));
        // The keys "a", "b/c" and "b/d" give the group "b" once; "a" belongs to childKeys.
        if (slash > 0 && !groups.contains(key.left(slash)))
            groups.append(key.left(slash));
    }
    return groups;
}

QStringList ChangeOnlySettings::keysAsHeld() const
{
    QStringList keys = QSettings::allKeys();
    if (!SettingsWriteBatch::isHolding())
        return keys;
    // QSettings lists keys relative to the group, so "width" goes to the batch as "panels/width"
    // and is cut back to "width" afterwards.
    const QString prefix = group().isEmpty() ? QString() : group() + QLatin1Char('/');
    for (QString& key : keys)
        key.prepend(prefix);
    QStringList under;
    for (const QString& key : SettingsWriteBatch::heldKeys(*this, keys))
        if (key.startsWith(prefix))
            under.append(key.mid(prefix.size()));
    return under;
}

bool ChangeOnlySettings::holds(const QString& key, const QVariant& value) const
{
    const QVariant stored = ChangeOnlySettings::value(key);
    if (!stored.isValid()) {
        // The file keeps an empty list as no value at all.
        const bool list = value.userType() == QMetaType::QStringList || value.userType() == QMetaType::QVariantList;
        return contains(key) && (!value.isValid() || (list && value.toList().isEmpty()));
    }
    if (!value.isValid())
        return false;
    if (stored.userType() == value.userType())
        return stored == value;
    // From here on only text is compared: a stored "12" matches the number 12, while "012" does
    // not and is written again.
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

bool ChangeOnlySettings::lacks(const QString& key)
{
    // An empty key removes the whole group. Held values under the key are
    // not listed by the file: a batch holds every removal, and its write
    // leaves the file alone when the file lacks the key.
    if (key.isEmpty() || contains(key) || SettingsWriteBatch::isHolding())
        return false;
    // The key itself is absent, but keys below it must still go: with only "a/b" stored, removing
    // "a" is not skipped.
    beginGroup(key);
    const bool empty = allKeys().isEmpty();
    endGroup();
    return empty;
}
