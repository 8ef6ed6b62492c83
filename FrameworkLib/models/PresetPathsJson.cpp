/*
 * Converts between a set of catalog paths and nested JSON arrays. The scheme is not part of the
 * JSON, so whoever reads the paths back has to supply it.
 */
#include "PresetPathsJson.h"

#include <QStringList>

QJsonArray presetPathsJson(const VirtualPathSet &paths)
{
    QJsonArray array;
    for (const VirtualPath &path : paths)
        array.append(QJsonArray::fromStringList(path.fragments()));
    return array;
}

// Adds to the set without clearing it. A value that is no array reads as an empty one and adds
// nothing.
void readPresetPaths(const QJsonValue &value, VirtualPath::SchemeType scheme, VirtualPathSet &paths)
{
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isArray())
            continue;
        QStringList fragments;
        for (const QJsonValue &fragment : element.toArray()) {
            // Anything but a string reads as empty text and is dropped: ["A", 5, "", "B"] gives
            // the fragments A and B.
            const QString text = fragment.toString();
            if (!text.isEmpty())
                fragments << text;
        }
        paths.insert(VirtualPath(scheme, fragments));
    }
}
