/*
 * Puts the prefix of a preset's kind before its name; Custom leaves the switch for the last
 * return, which a value outside the enumerators would reach too.
 */
#include "PresetIdentifier.h"

namespace amplon {

QString PresetIdentifier(PresetKind kind, QString const& name)
{
    switch (kind)
    {
    case PresetKind::Factory:
        return QStringLiteral("Factory: ") + name;
    case PresetKind::User:
        return QStringLiteral("User: ") + name;
    case PresetKind::CustomFactory:
        return QStringLiteral("Custom_Factory: ") + name;
    case PresetKind::Custom:
        break;
    }
    return QStringLiteral("Custom: ") + name;
}

} // namespace amplon
