#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QMimeData;

// The drag payload of a preset thumbnail: one compact JSON object,
// {"dragType": "preset", "settingId": id}, as "application/json". Any
// program can drop such text, so a drop names a preset only when it has
// exactly this form and the id is one the library knows.
class PresetDragData
{
public:
    static QByteArray encode(const QString& settingId);
    static QMimeData* mimeData(const QString& settingId);
    // The setting id, empty for anything else.
    static QString decode(const QByteArray& json, const std::function<bool(const QString&)>& isKnown);
    static QString decode(const QMimeData* mime, const std::function<bool(const QString&)>& isKnown);
};
