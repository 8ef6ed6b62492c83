#include "FolderDragPayload.h"

#include "ThumbnailDragPayload.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QWidget>

namespace {

const char* const JsonFormat = "application/json";

// A drag whose source widget lives in this process; QDrag leaves the source
// null for drags from other programs.
bool fromThisProcess(const QObject* source)
{
    return source && source->isWidgetType();
}

} // namespace

QString FolderDragPayload::tagText(Kind kind)
{
    switch (kind) {
    case SelectedImages:
        return QStringLiteral("selectedImages");
    case SpecifiedImages:
        return QStringLiteral("specifiedImages");
    case SelectedFolders:
        return QStringLiteral("selectedFolders");
    case SelectedCollections:
        return QStringLiteral("selectedCollections");
    case Foreign:
        break;
    }
    return QString();
}

void FolderDragPayload::writeTo(QMimeData& mime) const
{
    if (kind != Foreign)
        mime.setData(QString::fromLatin1(ThumbnailDragPayload::TypeFormat), tagText(kind).toUtf8());
    if (kind == SelectedCollections)
        mime.setData(QString::fromLatin1(JsonFormat), encodeCollections(collections));
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    if (!urls.isEmpty())
        mime.setUrls(urls);
}

FolderDragPayload FolderDragPayload::readFrom(const QMimeData& mime, const QObject* source)
{
    FolderDragPayload payload;
    const QList<QUrl> urls = mime.hasUrls() ? mime.urls() : QList<QUrl>();
    payload.paths = localPaths(urls);
    if (!fromThisProcess(source))
        return payload;
    const QString tag = QString::fromUtf8(mime.data(QString::fromLatin1(ThumbnailDragPayload::TypeFormat)));
    for (Kind kind : { SelectedImages, SpecifiedImages, SelectedFolders, SelectedCollections }) {
        if (tag == tagText(kind))
            payload.kind = kind;
    }
    if (payload.kind == SelectedCollections)
        payload.collections = decodeCollections(mime.data(QString::fromLatin1(JsonFormat)));
    if (payload.kind == SelectedFolders && payload.paths.size() != 1)
        payload.paths.clear();
    return payload;
}

QStringList FolderDragPayload::decodeCollections(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonValue value = document.object().value(QStringLiteral("collections"));
    if (!value.isArray() || value.toArray().size() > MaxEntries)
        return {};
    QStringList collections;
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isString() || entry.toString().isEmpty())
            return {};
        collections << entry.toString();
    }
    return collections;
}

QByteArray FolderDragPayload::encodeCollections(const QStringList& collections)
{
    QJsonObject object;
    object.insert(QStringLiteral("collections"), QJsonArray::fromStringList(collections));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QStringList FolderDragPayload::localPaths(const QList<QUrl>& urls)
{
    if (urls.size() > MaxEntries)
        return {};
    QStringList paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        // A whole path from "/"; Qt takes a ":" name for one of its resources.
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (path.startsWith(QLatin1Char('/')))
            paths << path;
    }
    return paths;
}
