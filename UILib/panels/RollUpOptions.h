#pragma once

#include <QString>

// How a roll-up frame is built: whether its header carries an on/off toggle,
// the parameter key the toggle edits and its tool tip (worded with "Enable").
struct RollUpOptions
{
    QString toggleToolTip;
    bool hasToggle = false;
    int toggleKey = 0;
};
