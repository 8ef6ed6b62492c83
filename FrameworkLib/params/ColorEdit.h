#pragma once

#include "LCHpod.h"

#include <QJsonObject>
#include <QString>

// One colour edit: moves the colours of the `from` range of hue, saturation
// and lightness onto the `to` range. A plain value, copied freely between the
// colour editor, presets, mask tools and the render stage.
class ColorEdit
{
public:
    ColorEdit();
    ColorEdit(const LCHpod &from, const LCHpod &to, bool hueMappingReversed,
              bool satMappingReversed, bool lumMappingReversed, int compositingMode);

    LCHpod from;
    LCHpod to;
    bool hueMappingReversed = false;
    bool satMappingReversed = false;
    bool lumMappingReversed = false;
    int compositingMode = 0; // 0 or 1

    bool operator==(const ColorEdit &other) const;
    bool operator!=(const ColorEdit &other) const { return !(*this == other); }

    void reset();
    // Whether the edit changes anything.
    bool isActive() const;

    void writeJson(QJsonObject &object) const;
    // Takes each key only when present; keys not present leave their fields.
    void readJson(const QJsonObject &object);
    QString toJson() const;
    // Reads into this edit without resetting it first; text that does not
    // parse changes nothing.
    void fromJson(const QString &text);

private:
    bool anyReversed() const;
};
