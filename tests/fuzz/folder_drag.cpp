// A drop onto the folder tree over bytes: the collections list of the
// private JSON and the URL list, read as a drop from this process and from
// another program.
#include <algorithm>

#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "FolderDragPayload.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    const QStringList collections = FolderDragPayload::decodeCollections(bytes);
    if (collections.size() > FolderDragPayload::MaxEntries)
        __builtin_trap();
    for (const QString& collection : collections)
        if (collection.isEmpty())
            __builtin_trap();
    const bool wellFormed = std::all_of(collections.cbegin(), collections.cend(),
                                        [](const QString& text) { return text.isValidUtf16(); });
    if (wellFormed && FolderDragPayload::decodeCollections(FolderDragPayload::encodeCollections(collections)) != collections)
        __builtin_trap();

    QMimeData mime;
    mime.setData(QStringLiteral("application/json"), bytes);
    mime.setData(QStringLiteral("x-lumivane/type"), bytes.left(24));
    mime.setData(QStringLiteral("text/uri-list"), bytes);
    // From another program no tag counts.
    const FolderDragPayload foreign = FolderDragPayload::readFrom(mime, nullptr);
    if (foreign.kind != FolderDragPayload::Foreign || !foreign.collections.isEmpty())
        __builtin_trap();
    for (const QString& path : foreign.paths)
        if (!path.startsWith(QLatin1Char('/')))
            __builtin_trap();
    return 0;
}
