/*
 * Holds the identity of a preset, mirrors its name and description into a checkable menu action,
 * and converts it to and from JSON. Subclasses contribute their values through writeData and
 * readData. Loading goes through the same setters as editing, so the action and the listeners
 * follow either way.
 */
#include "Preset.h"

#include "MenuText.h"

#include <QAction>
#include <QJsonValue>

Preset::Preset(QObject *parent) : QObject(parent), m_action(new QAction(this))
{
    // The static makes the registration run once, at the first construction.
    static const int registered = qRegisterMetaType<Preset *>();
    Q_UNUSED(registered)
    m_action->setCheckable(true);
    // The action carries a pointer back to its preset, so a handler given only the action can find
    // it.
    m_action->setData(QVariant::fromValue(this));
}

void Preset::setPresetName(const QString &name)
{
    if (name == m_name)
        return;
    // The old name is saved because the signal reports both. Field and action are updated before
    // any signal, so a listener sees the new state.
    const QString old = m_name;
    m_name = name;
    // A menu entry: the name's ampersands are no accelerators.
    m_action->setText(MenuText::literal(name));
    emit presetNameChanged(name, old);
    emit dataChanged();
}

void Preset::setPresetCategory(const QString &category)
{
    if (category == m_category)
        return;
    const QString old = m_category;
    m_category = category;
    emit presetCategoryChanged(category, old);
    emit dataChanged();
}

void Preset::setPresetDescription(const QString &description)
{
    if (description == m_description)
        return;
    const QString old = m_description;
    m_description = description;
    m_action->setToolTip(description);
    emit presetDescriptionChanged(description, old);
    emit dataChanged();
}

void Preset::setUuid(const QUuid &uuid)
{
    if (uuid == m_uuid)
        return;
    m_uuid = uuid;
    emit dataChanged();
}

QString Preset::displayName() const
{
    if (m_category.isEmpty())
        return m_name;
    // Category "Film" and name "Warm" give "Film ▸ Warm".
    return m_category + QStringLiteral(" \u25B8 ") + m_name;
}

QJsonObject Preset::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("uuid"), m_uuid.toString());
    object.insert(QStringLiteral("name"), m_name);
    object.insert(QStringLiteral("category"), m_category);
    object.insert(QStringLiteral("description"), m_description);
    QJsonObject data;
    // The subclass fills its own nested object, so its member names can't collide with the four
    // above.
    writeData(data);
    object.insert(QStringLiteral("_data"), data);
    return object;
}

void Preset::fromJson(const QJsonObject &object)
{
    // A missing member reads as a null id or empty text and overwrites the current one. Each field
    // that differs emits its own dataChanged.
    setUuid(QUuid(object.value(QStringLiteral("uuid")).toString()));
    setPresetName(object.value(QStringLiteral("name")).toString());
    setPresetCategory(object.value(QStringLiteral("category")).toString());
    setPresetDescription(object.value(QStringLiteral("description")).toString());
    readData(object.value(QStringLiteral("_data")).toObject());
}

bool presetLessThan(const Preset *a, const Preset *b)
{
    // "warm" and "Warm" tie here, and the factory preset then goes first.
    const int order = a->presetName().compare(b->presetName(), Qt::CaseInsensitive);
    if (order != 0)
        return order < 0;
    if (a->isFactory() != b->isFactory())
        return a->isFactory();
    // Full ties must give false both ways, as sorting requires a strict ordering.
    return false;
}
