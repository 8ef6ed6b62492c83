#include "PresetNameTexts.h"

#include <utility>

namespace {

std::function<QString()>& customSource()
{
    static std::function<QString()> source;
    return source;
}

std::function<QString()>& newPresetSource()
{
    static std::function<QString()> source;
    return source;
}

} // namespace

void PresetNameTexts::setTexts(std::function<QString()> custom, std::function<QString()> newPreset)
{
    customSource() = std::move(custom);
    newPresetSource() = std::move(newPreset);
}

QString PresetNameTexts::custom()
{
    const std::function<QString()>& source = customSource();
    return source ? source() : QStringLiteral("Custom");
}

QString PresetNameTexts::newPreset()
{
    const std::function<QString()>& source = newPresetSource();
    return source ? source() : QStringLiteral("New Preset");
}
