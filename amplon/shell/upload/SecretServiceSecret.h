#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMap>
#include <QMetaType>
#include <QString>

namespace amplon {

// A secret as the desktop's Secret Service (org.freedesktop.Secret) passes
// it: the session it is encoded for, the encoding's parameters, the value
// and its content type; "(oayays)" on the bus.
struct SecretServiceSecret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;

    // The bus types the store's calls take: this one, the attribute map
    // "a{ss}" and the secrets by item "a{o(oayays)}".
    static void registerTypes();
};

using SecretServiceAttributes = QMap<QString, QString>;
using SecretServiceSecrets = QMap<QDBusObjectPath, SecretServiceSecret>;

inline QDBusArgument& operator<<(QDBusArgument& argument, SecretServiceSecret const& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

inline QDBusArgument const& operator>>(QDBusArgument const& argument, SecretServiceSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace amplon

Q_DECLARE_METATYPE(amplon::SecretServiceSecret)
Q_DECLARE_METATYPE(amplon::SecretServiceAttributes)
Q_DECLARE_METATYPE(amplon::SecretServiceSecrets)
