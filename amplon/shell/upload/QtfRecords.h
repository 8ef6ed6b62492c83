#pragma once

#include <QMap>
#include <QMetaType>
#include <QMultiMap>
#include <QString>

namespace amplon {

// The photo-sharing client's plain records.

// A service method and its arguments.
struct QtfCall
{
    QString method;
    QMap<QString, QString> arguments;
};

// A photo to send: a new one when photoId is empty, else the photo it
// replaces; arguments are the upload's own fields ("tags", "is_public").
struct QtfUploadItem
{
    QString filePath;
    QString photoId;
    QMap<QString, QString> arguments;
};

// One element of a reply: the text right after its start tag and the
// attributes the caller asked for.
struct QtfElement
{
    QString text;
    QMap<QString, QString> attributes;
};

// The asked-for elements of a reply by name, one entry per occurrence.
using QtfResponse = QMultiMap<QString, QtfElement>;

// 0 no error; 1001 the request did not get through (or its photo could not
// be read); 1002 the reply is no service reply; else the service's code.
struct QtfError
{
    int code = 0;
    QString message = QStringLiteral("No Errors");
};

} // namespace amplon

Q_DECLARE_METATYPE(amplon::QtfResponse)
Q_DECLARE_METATYPE(amplon::QtfError)
