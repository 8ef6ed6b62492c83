#pragma once

#include <QByteArray>
#include <QString>

namespace amplon {

// What a settings list puts on a drag: where the setting comes from, its
// category and name as shown and its file. The type is private to the
// program; only its own lists read it.
struct SettingDragPayload
{
    static QString mimeType() { return QStringLiteral("application/x-brackenfold-setting"); }

    bool fromFactory = false;
    QString category;
    QString name;
    QString path;

    // "Factory" or "User", category (" " for none), name and path joined
    // by "*!*", in UTF-8.
    QByteArray encode() const;
    // False unless the bytes (up to the first zero byte) hold exactly four
    // fields and the first is "Factory" or "User".
    static bool decode(QByteArray const& bytes, SettingDragPayload& out);
};

} // namespace amplon
