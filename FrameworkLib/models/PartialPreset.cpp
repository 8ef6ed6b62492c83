/*
 * Keeps a fixed map from parameter key to value and moves those values between an edit, the map
 * and JSON. The constructor alone decides which keys exist; capturing, setting and reading only
 * overwrite entries already there, so a preset can't grow beyond its set. The parameter registry
 * supplies the defaults and the type each JSON member must have, while writing goes by the type of
 * the stored value.
 */
#include "PartialPreset.h"

#include "MediaParams.h"
#include "ParameterRegistry.h"

#include <QJsonValue>

PartialPreset::PartialPreset(const QSet<quint32> &keys, QObject *parent) : Preset(parent)
{
    const ParameterRegistry &registry = ParameterRegistry::instance();
    for (quint32 key : keys)
        m_values.insert(key, registry.defaultValue(int(key)));
}

QSet<quint32> PartialPreset::keysInCategory(int category)
{
    QSet<quint32> keys;
    const QList<int> codes = ParameterRegistry::instance().parametersInCategory(category);
    for (int code : codes)
        keys.insert(quint32(code));
    return keys;
}

void PartialPreset::setValue(quint32 key, const QVariant &value)
{
    // A key outside the set is ignored, not added. An equal value returns early too, so
    // dataChanged means a real difference.
    auto it = m_values.find(key);
    if (it == m_values.end() || it.value() == value)
        return;
    it.value() = value;
    emit dataChanged();
}

void PartialPreset::captureValues(const MediaParams &params)
{
    // The flag gathers all differences so that listeners hear one signal, after the last value is
    // stored.
    bool changed = false;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        const QVariant value = params.value(int(it.key()));
        if (value != it.value()) {
            it.value() = value;
            changed = true;
        }
    }
    if (changed)
        emit dataChanged();
}

void PartialPreset::applyValues(MediaParams &params) const
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        params.setValue(int(it.key()), it.value());
}

void PartialPreset::readData(const QJsonObject &data)
{
    const ParameterRegistry &registry = ParameterRegistry::instance();
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        // The cast to signed must match the one in writeData: a key above 2147483647 gets a
        // negative name, so 4294967295 is looked up as "-1".
        const QString member = QString::number(qint32(it.key()));
        // An absent member keeps the current value, whereas a present one of the wrong JSON type
        // resets it to false, 0, 0.0 or empty text below.
        if (!data.contains(member))
            continue;
        const QJsonValue value = data.value(member);
        const ParameterInfo *info = registry.info(int(it.key()));
        // A key the registry has no info for falls to the default branch and keeps its value.
        switch (info ? info->type : QMetaType::UnknownType) {
        case QMetaType::Bool:
            it.value() = value.isBool() && value.toBool();
            break;
        case QMetaType::Int: {
            const double number = value.toDouble();
            const bool integral = value.isDouble() && number == double(qint64(number))
                                  && number >= double(INT_MIN) && number <= double(INT_MAX);
            // 7.0 is stored as 7; 2.5 differs from its truncated 2 and is stored as 0.
            it.value() = integral ? int(number) : 0;
            break;
        }
        case QMetaType::Double:
            it.value() = value.isDouble() ? value.toDouble() : 0.0;
            break;
        case QMetaType::QString:
            it.value() = value.isString() ? value.toString() : QString();
            break;
        default:
            break;
        }
    }
}

void PartialPreset::writeData(QJsonObject &data) const
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const QString member = QString::number(qint32(it.key()));
        switch (it.value().userType()) {
        case QMetaType::Bool:
            data.insert(member, it.value().toBool());
            break;
        case QMetaType::Int:
            data.insert(member, it.value().toInt());
            break;
        case QMetaType::Double:
            data.insert(member, it.value().toDouble());
            break;
        case QMetaType::QString:
            data.insert(member, it.value().toString());
            break;
        // A value of another type gets no member, so reading the object back leaves that key as it
        // was.
        default:
            break;
        }
    }
}
