#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;
class QObject;

// What a drag out of the folder tree carries, and how a drop onto the tree
// is read: the tag "x-lumivane/type" ("selectedFolders" with the folder as a
// local-file URL, "selectedCollections" with the encoded collection paths in
// "application/json"), the grid's image tags, or no tag for files dragged in
// from other programs. A tag counts only when the drag comes from a widget of
// this process; otherwise only the existing local files among the URLs do.
class FolderDragPayload
{
public:
    enum Kind { Foreign = 0, SelectedImages, SpecifiedImages, SelectedFolders, SelectedCollections };

    // More names than this in one drop read as none.
    static constexpr int MaxEntries = 100000;

    Kind kind = Foreign;
    // SelectedFolders: the folder; Foreign: the dropped local files and folders.
    QStringList paths;
    // SelectedCollections: the encoded collection paths.
    QStringList collections;

    static QString tagText(Kind kind);

    void writeTo(QMimeData& mime) const;
    // `source` is the drop event's source; null (another program) leaves only
    // the URLs.
    static FolderDragPayload readFrom(const QMimeData& mime, const QObject* source);
    // The "collections" array of the private JSON; empty when the bytes do not
    // hold one.
    static QStringList decodeCollections(const QByteArray& json);
    static QByteArray encodeCollections(const QStringList& collections);
    // The URLs that name local paths; at most MaxEntries, else none.
    static QStringList localPaths(const QList<QUrl>& urls);
};
