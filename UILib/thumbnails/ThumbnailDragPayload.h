#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

class QMimeData;
class QObject;

// What a drag of thumbnails carries between the program's own views: the
// tag "x-lumivane/type" ("selectedImages" or "specifiedImages"), the dragged
// items' ids, and the files as URLs for everyone else. Ids, never object
// addresses; a payload is trusted only when it comes from a widget of this
// process, and a damaged or oversized id list reads as empty.
class ThumbnailDragPayload
{
public:
    static constexpr int MaxIds = 1000000;
    static const char* const TypeFormat;
    static const char* const IdsFormat;

    QString tag;
    QList<QUuid> ids;
    QList<QUrl> urls;

    // Fills the drag's data.
    void writeTo(QMimeData& mime) const;
    // Reads a drop's data. The tag and ids count only with a source inside
    // this process (the event's source widget); without one only the URLs do.
    static ThumbnailDragPayload readFrom(const QMimeData& mime, const QObject* source);
    // The id list of the private format; empty when the bytes do not hold one.
    static QList<QUuid> decodeIds(const QByteArray& bytes);
    static QByteArray encodeIds(const QList<QUuid>& ids);
};
