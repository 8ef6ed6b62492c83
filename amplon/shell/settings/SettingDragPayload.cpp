/*
 * Packs a setting's origin, category, name and path into one line of text and unpacks it again.
 */
#include "SettingDragPayload.h"

#include <QStringList>

namespace amplon {

namespace {

QString const separator = QStringLiteral("*!*");

} // namespace

QByteArray SettingDragPayload::encode() const
{
    QStringList const fields{fromFactory ? QStringLiteral("Factory") : QStringLiteral("User"),
                             category.isEmpty() ? QStringLiteral(" ") : category, name, path};
    return fields.join(separator).toUtf8();
}

// On failure out stays as it was. A name that itself holds the separator makes five fields and is
// refused. Bytes from a first zero on are ignored, and a category of one space comes back as
// empty.
bool SettingDragPayload::decode(QByteArray const& bytes, SettingDragPayload& out)
{
    int const end = bytes.indexOf('\0');
    QString const text = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    QStringList const fields = text.split(separator);
    if (fields.size() != 4)
        return false;
    if (fields.at(0) != QLatin1String("Factory") && fields.at(0) != QLatin1String("User"))
        return false;
    out.fromFactory = fields.at(0) == QLatin1String("Factory");
    out.category = fields.at(1) == QLatin1String(" ") ? QString() : fields.at(1);
    out.name = fields.at(2);
    out.path = fields.at(3);
    return true;
}

} // namespace amplon
