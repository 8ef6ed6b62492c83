#include "DBIdProvider.h"

#include "AttributeValueTypes.h"
#include "ImageMediaItem.h"

#include <QSqlQuery>
#include <QUuid>

uint qHash(const QVariant& value, uint seed)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.userType()) {
    case QMetaType::Int:
        return ::qHash(value.toInt(), seed);
    case QMetaType::QString:
        return ::qHash(value.toString(), seed);
    case QMetaType::QByteArray:
        return ::qHash(value.toByteArray(), seed);
    case QMetaType::QUuid:
        return ::qHash(value.toUuid(), seed);
    case QMetaType::Float:
        return ::qHash(value.toFloat(), seed);
    default:
        return 0;
    }
}

DBIdProvider::DBIdProvider()
    : d(new Data)
{
}

DBIdProvider::DBIdProvider(QSqlDatabase main, bool load)
    : d(new Data)
{
    if (load)
        loadAttributeValues(main);
}

void DBIdProvider::loadAttributeValues(QSqlDatabase main)
{
    QSqlQuery query(main);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Id, AttribId, StrValue, IntValue, FloatValue FROM AttributeValues")))
        return;
    const QVector<int>& types = attributeValueTypes();
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        const qint64 attribute = query.value(1).toLongLong();
        if (attribute < 1 || attribute > types.size())
            continue;
        const int type = types.at(int(attribute - 1));
        QVariant value;
        if (!query.value(2).isNull()) {
            value = query.value(2).toString();
        } else {
            value = query.value(query.value(3).isNull() ? 4 : 3);
            value.convert(type);
        }
        d->valueIds[attribute][value] = id;
        d->values[id] = qMakePair(attribute, value);
        d->nextValueId = qMax(d->nextValueId, id + 1);
    }
}

qint64 DBIdProvider::valueId(qint64 attributeId, const QVariant& value) const
{
    const auto attribute = d->valueIds.constFind(attributeId);
    if (attribute == d->valueIds.constEnd())
        return -1;
    return attribute->value(value, -1);
}

qint64 DBIdProvider::addValue(qint64 attributeId, const QVariant& value)
{
    const qint64 id = d->nextValueId++;
    d->valueIds[attributeId][value] = id;
    d->values[id] = qMakePair(attributeId, value);
    return id;
}

QPair<qint64, QVariant> DBIdProvider::value(qint64 valueId) const
{
    return d->values.value(valueId, qMakePair(qint64(-1), QVariant()));
}

std::shared_ptr<ImageMediaItem> DBIdProvider::registeredItem(const QUuid& id) const
{
    QReadLocker lock(&d->registryLock);
    return d->items.value(id);
}

void DBIdProvider::registerItem(const std::shared_ptr<ImageMediaItem>& item) const
{
    QWriteLocker lock(&d->registryLock);
    d->items.insert(item->id(), item);
}
