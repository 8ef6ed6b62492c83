#pragma once

#include <QObject>
#include <QVector>

#include <memory>

#include "ParameterColour.h"

namespace amplon {

// The six colours chosen last, shared by every colour control of the
// process and kept in the settings (group "ColorHistory", keys "0" .. "5").
// It lives while a colour control does and is saved when the last one goes
// and when the application is about to quit: never during static
// destruction, when the settings may be gone.
class ColorHistory : public QObject
{
public:
    ColorHistory();
    ~ColorHistory() override;

    // The shared one, made (and read) for the first control.
    static std::shared_ptr<ColorHistory> acquire();
    void addColor(ParameterColour const& colour);
    ParameterColour at(int i) const { return colours.value(i); }
    void save() const;

    static constexpr int kSize = 6;

private:
    QVector<ParameterColour> colours;
};

} // namespace amplon
