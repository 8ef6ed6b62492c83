/*
 * Writes a layer drag as a small JSON object and reads layer and preset drags back. read checks
 * the format and passes the bytes to fromJson, which starts from kind None and returns early when
 * something does not fit. layerJson writes the members fromJson demands of a layer, so the two
 * must change together.
 */
#include "LayerDragData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

QString LayerDragData::mimeType()
{
    return QStringLiteral("application/json");
}

LayerDragData LayerDragData::read(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(mimeType()))
        return {};
    return fromJson(mime->data(mimeType()));
}

LayerDragData LayerDragData::fromJson(const QByteArray& json)
{
    LayerDragData drag;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return drag;
    const QJsonObject object = document.object();
    const QString type = object.value(QStringLiteral("dragType")).toString();
    if (type == QLatin1String("preset")) {
        drag.settingId = object.value(QStringLiteral("settingId")).toString();
        drag.kind = Preset;
        return drag;
    }
    if (type != QLatin1String("layer"))
        return drag;
    // Only presence is tested here. A flag that is not a boolean then reads as false, and a bad
    // row still gives kind Layer with row -1, so users of the row must check it.
    for (const char* key : {"overwrite", "isCropAndTransform", "row", "count"})
        if (!object.contains(QLatin1String(key)))
            return drag;
    drag.kind = Layer;
    drag.overwrite = object.value(QStringLiteral("overwrite")).toBool();
    drag.isCropAndTransform = object.value(QStringLiteral("isCropAndTransform")).toBool();
    // Numbers outside an int's range, or not numbers at all, read as -1.
    const QJsonValue row = object.value(QStringLiteral("row"));
    const QJsonValue count = object.value(QStringLiteral("count"));
    // 3 gives 3, while 2.5, -4, 2000000 and the string "3" give -1. The range is tested before the
    // conversion to int, which is undefined for a double that does not fit.
    const auto whole = [](const QJsonValue& value) {
        const double number = value.toDouble(-1);
        return value.isDouble() && number >= 0 && number <= 1e6 && number == int(number) ? int(number) : -1;
    };
    drag.row = whole(row);
    drag.count = whole(count);
    return drag;
}

QByteArray LayerDragData::layerJson(int row, bool overwrite, bool isCropAndTransform)
{
    QJsonObject drag;
    drag.insert(QStringLiteral("dragType"), QStringLiteral("layer"));
    drag.insert(QStringLiteral("overwrite"), overwrite);
    drag.insert(QStringLiteral("isCropAndTransform"), isCropAndTransform);
    drag.insert(QStringLiteral("row"), row);
    drag.insert(QStringLiteral("count"), 1);
    return QJsonDocument(drag).toJson(QJsonDocument::Compact);
}
