/*
 * Turns an item's attribute values into the comma-joined id texts stored with its media and edit
 * rows. Each value is read through attributeValue, exchanged for its id at the id provider, and
 * written to both the text and the matching id list. The two public functions differ only in which
 * attributes they take and which list they fill.
 */
#include "DBUtil.h"

#include "AttributeValueTypes.h"
#include "DBIdProvider.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"

namespace DBUtil {

namespace {

QString cachedAttributesString(const ImageMediaItem& item, DBIdProvider& ids, AttributeLists& lists,
                               std::initializer_list<int> attributes, QVariantList& valueIds)
{
    QStringList parts;
    for (const int attribute : attributes) {
        const QVariant value = attributeValue(item, attribute);
        // Attributes without a value leave no gap: the ids 7 and 12 around a null value give
        // "7,12".
        if (!value.isValid() || value.isNull())
            continue;
        qint64 id = ids.valueId(attribute, value);
        if (id < 0)
            id = ids.addValue(attribute, value);
        // A pending value is listed even if an earlier item added it. The contains check keeps an
        // id from being listed twice when the same lists serve several calls.
        if (ids.isValuePending(id) && !lists.newIds.contains(id)) {
            lists.newIds << id;
            lists.newAttributeIds << qint64(attribute);
            lists.newValues << value;
        }
        valueIds << id;
        parts << QString::number(id);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

QVariant attributeValue(const MediaItem& item, int attributeId)
{
    const QVector<int>& types = attributeValueTypes();
    if (attributeId < 1 || attributeId > kAttributeCount || attributeId > types.size())
        return QVariant();
    QVariant value = item.property(MPR_DatabaseAttributesBase + attributeId);
    // A value the item keeps only for the catalog goes back as it came.
    if (!value.isValid())
        value = item.cachedAttributes().value(MPR_DatabaseAttributesBase + attributeId);
    const int type = types.at(attributeId - 1);
    // Text attributes give a null string instead of an invalid variant, so the type stays known.
    if (type == QMetaType::QString)
        return value.isNull() ? QVariant(QVariant::String) : QVariant(value.toString());
    if (!value.isValid() || !value.convert(type))
        return QVariant();
    return value;
}

QString cachedMediaAttributesString(const ImageMediaItem& item, DBIdProvider& ids, AttributeLists& lists)
{
    return cachedAttributesString(item, ids, lists, { 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22 }, lists.mediaValueIds);
}

QString cachedEditAttributesString(const ImageMediaItem& item, DBIdProvider& ids, AttributeLists& lists)
{
    return cachedAttributesString(item, ids, lists, { 4, 5, 6, 7, 8, 9, 10, 11, 1, 2, 3 }, lists.editValueIds);
}

} // namespace DBUtil
