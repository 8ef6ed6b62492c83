#pragma once

// The choice for one automatic-adjustment category: whether it takes part and
// how strongly (0 to 100 as offered; the analysis reads strength / 100,
// clamped to 0..1).
struct AutoTypeSettings
{
    bool checked = true;
    int strength = 50;

    bool operator==(const AutoTypeSettings &other) const
    {
        return checked == other.checked && strength == other.strength;
    }
    bool operator!=(const AutoTypeSettings &other) const { return !(*this == other); }
};
