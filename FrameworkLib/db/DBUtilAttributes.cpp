#include "DBUtil.h"

#include "DBIdProvider.h"
#include "ImageMediaItem.h"

namespace DBUtil {

namespace {

QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QVariant::String) : QVariant(value);
}

QString cachedAttributesString(const ImageMediaItem& item, DBIdProvider& ids, AttributeLists& lists,
                               std::initializer_list<int> attributes, QVariantList& valueIds)
{
    QStringList parts;
    for (const int attribute : attributes) {
        const QVariant value = catalogAttribute(item, attribute);
        if (!value.isValid() || value.isNull())
            continue;
        qint64 id = ids.valueId(attribute, value);
        if (id < 0)
            id = ids.addValue(attribute, value);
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

QVariant catalogAttribute(const ImageMediaItem& item, int attributeId)
{
    const ImageMediaItemMetadata& m = item.metadata();
    switch (attributeId) {
    case 1: return text(m.name);
    case 2: return text(m.title);
    case 3: return text(m.description);
    case 4: return item.orientation();
    case 5: return item.starRating();
    case 6: return text(item.colorLabel());
    case 7: return item.pickFlag();
    case 8: return text(m.copyright);
    case 9: return text(m.contactName);
    case 10: return text(m.contactAddress);
    case 11: return text(m.contactEmail);
    case 12: return text(m.cameraMake);
    case 13: return text(m.cameraModel);
    case 14: return text(m.lensName);
    case 15: return m.focalLength35mm;
    case 16: return m.focalLength;
    case 17: return text(m.exposureTime);
    case 18: return m.iso;
    case 19: return m.fNumber;
    case 20: return text(m.cameraSerial);
    case 21: return text(m.cameraProfileVersion);
    case 22: return m.flash;
    default: return QVariant();
    }
}

void setCatalogAttribute(ImageMediaItem& item, int attributeId, const QVariant& value)
{
    ImageMediaItemMetadata m = item.metadata();
    switch (attributeId) {
    case 1: m.name = value.toString(); break;
    case 2: m.title = value.toString(); break;
    case 3: m.description = value.toString(); break;
    case 4: item.setOrientation(value.toInt()); return;
    case 5: item.setStarRating(value.toInt()); return;
    case 6: item.setColorLabel(value.toString()); return;
    case 7: item.setPickFlag(value.toInt()); return;
    case 8: m.copyright = value.toString(); break;
    case 9: m.contactName = value.toString(); break;
    case 10: m.contactAddress = value.toString(); break;
    case 11: m.contactEmail = value.toString(); break;
    case 12: m.cameraMake = value.toString(); break;
    case 13: m.cameraModel = value.toString(); break;
    case 14: m.lensName = value.toString(); break;
    case 15: m.focalLength35mm = value.toFloat(); break;
    case 16: m.focalLength = value.toFloat(); break;
    case 17: m.exposureTime = value.toString(); break;
    case 18: m.iso = value.toInt(); break;
    case 19: m.fNumber = value.toFloat(); break;
    case 20: m.cameraSerial = value.toString(); break;
    case 21: m.cameraProfileVersion = value.toString(); break;
    case 22: m.flash = value.toInt(); break;
    default: return;
    }
    item.setMetadata(m);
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
