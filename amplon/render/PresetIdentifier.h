#pragma once

#include <QString>

namespace amplon {

enum class PresetKind
{
    Factory,
    User,
    CustomFactory,
    Custom
};

// How a preset is named in settings: "Factory: ", "User: ",
// "Custom_Factory: " or "Custom: " followed by its name.
QString PresetIdentifier(PresetKind kind, QString const& name);

} // namespace amplon
