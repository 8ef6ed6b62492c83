/*
 * Writes a setting id as JSON for a drag and reads it back from a drop. mimeData wraps the bytes
 * of encode; on the way back the mime overload of decode checks the format and hands the bytes to
 * the JSON overload, which returns an empty string at the first mismatch.
 */
#include "PresetDragData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace {

const QString kMimeType = QStringLiteral("application/json");
// A setting id is a relative path with a one-character prefix; anything
// longer is not one of ours.
constexpr int kLongestId = 4096;

} // namespace

QByteArray PresetDragData::encode(const QString& settingId)
{
    QJsonObject object;
    object.insert(QStringLiteral("dragType"), QStringLiteral("preset"));
    object.insert(QStringLiteral("settingId"), settingId);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QMimeData* PresetDragData::mimeData(const QString& settingId)
{
    // Created without an owner: the caller passes it on, as to QDrag::setMimeData, which takes
    // ownership, or deletes it.
    auto* mime = new QMimeData;
    mime->setData(kMimeType, encode(settingId));
    return mime;
}

QString PresetDragData::decode(const QByteArray& json, const std::function<bool(const QString&)>& isKnown)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QString();
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("dragType")) != QJsonValue(QStringLiteral("preset")))
        return QString();
    const QJsonValue id = object.value(QStringLiteral("settingId"));
    if (!id.isString())
        return QString();
    const QString text = id.toString();
    // The length is tested before the lookup, so isKnown never sees an empty or overlong text. An
    // empty function rejects every id, since calling it would throw.
    if (text.isEmpty() || text.size() > kLongestId || !isKnown || !isKnown(text))
        return QString();
    return text;
}

QString PresetDragData::decode(const QMimeData* mime, const std::function<bool(const QString&)>& isKnown)
{
    if (!mime || !mime->hasFormat(kMimeType))
        return QString();
    return decode(mime->data(kMimeType), isKnown);
}
