// A drop's private thumbnail data: the id list read back from any bytes,
// which either holds ids that encode to the same bytes or reads as empty.
#include "ThumbnailDragPayload.h"

#include <QByteArray>
#include <QMimeData>
#include <QObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QList<QUuid> ids = ThumbnailDragPayload::decodeIds(bytes);
    if (!ids.isEmpty() && ThumbnailDragPayload::encodeIds(ids) != bytes)
        std::abort();
    if (ids.size() > ThumbnailDragPayload::MaxIds)
        std::abort();
    QMimeData mime;
    mime.setData(QLatin1String(ThumbnailDragPayload::TypeFormat), QByteArrayLiteral("specifiedImages"));
    mime.setData(QLatin1String(ThumbnailDragPayload::IdsFormat), bytes);
    QObject source;
    const ThumbnailDragPayload fromHere = ThumbnailDragPayload::readFrom(mime, &source);
    const ThumbnailDragPayload fromElsewhere = ThumbnailDragPayload::readFrom(mime, nullptr);
    if (fromHere.ids != ids || !fromElsewhere.ids.isEmpty() || !fromElsewhere.tag.isEmpty())
        std::abort();
    return 0;
}
