/*
 * Registers the secret, attribute map and secrets map types with QtDBus, once per process however
 * often it is called.
 */
#include "SecretServiceSecret.h"

#include <QDBusMetaType>

namespace amplon {

void SecretServiceSecret::registerTypes()
{
    static bool const registered = [] {
        qDBusRegisterMetaType<SecretServiceSecret>();
        qDBusRegisterMetaType<SecretServiceAttributes>();
        qDBusRegisterMetaType<SecretServiceSecrets>();
        return true;
    }();
    (void)registered;
}

} // namespace amplon
