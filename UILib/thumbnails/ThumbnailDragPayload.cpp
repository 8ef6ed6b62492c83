/*
 * Packs a thumbnail drag into mime data and unpacks it at the drop. The ids travel as a counted
 * binary list next to a text tag, and the file URLs go in the standard URL format. Reading takes
 * the local URLs first, then adds the tag and ids only for a source widget and a known tag.
 */
#include "ThumbnailDragPayload.h"

#include <QDataStream>
#include <QMimeData>
#include <QObject>

const char* const ThumbnailDragPayload::TypeFormat = "x-lumivane/type";
const char* const ThumbnailDragPayload::IdsFormat = "x-lumivane/thumbnail-ids";

QByteArray ThumbnailDragPayload::encodeIds(const QList<QUuid>& ids)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The count takes 4 bytes and each id 16, so two ids make 36 bytes.
    stream << qint32(ids.size());
    for (const QUuid& id : ids)
        stream << id;
    return bytes;
}

QList<QUuid> ThumbnailDragPayload::decodeIds(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    qint32 count = 0;
    stream >> count;
    // Sixteen bytes an id: a count the bytes cannot hold is a damaged list.
    if (stream.status() != QDataStream::Ok || count < 0 || count > MaxIds
        || qint64(count) * 16 > qint64(bytes.size()) - 4)
        return {};
    QList<QUuid> ids;
    // The size check comes first, so a false count cannot force a huge reservation.
    ids.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        QUuid id;
        stream >> id;
        if (stream.status() != QDataStream::Ok)
            return {};
        ids.append(id);
    }
    // Bytes left over after the last id void the whole list.
    return stream.atEnd() ? ids : QList<QUuid>();
}

void ThumbnailDragPayload::writeTo(QMimeData& mime) const
{
    mime.setData(QLatin1String(TypeFormat), tag.toUtf8());
    mime.setData(QLatin1String(IdsFormat), encodeIds(ids));
    // Files for other applications: always, whatever the system.
    mime.setUrls(urls);
}

ThumbnailDragPayload ThumbnailDragPayload::readFrom(const QMimeData& mime, const QObject* source)
{
    ThumbnailDragPayload payload;
    for (const QUrl& url : mime.urls())
        if (url.isLocalFile())
            payload.urls.append(url);
    if (!source)
        return payload;
    const QString tag = QString::fromUtf8(mime.data(QLatin1String(TypeFormat)));
    if (tag != QLatin1String("selectedImages") && tag != QLatin1String("specifiedImages"))
        return payload;
    payload.tag = tag;
    payload.ids = decodeIds(mime.data(QLatin1String(IdsFormat)));
    return payload;
}
