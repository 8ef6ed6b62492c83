#pragma once

#include <QString>

class MediaParams;

// What a preset read from a file must hold before it is used: a name that a
// file name can carry (presets and the outputs named after them are files),
// and numbers that the program's controls could have set. A preset from
// outside (a download, a copy, another user's folder) may hold anything.
namespace PresetCheck {

// MediaParams::loadFromFile() for one of the program's own preset files (the
// user's presets): read only when it is a regular file of the user's own,
// never through a link or from a file another user put under its name.
bool loadOwnFile(const QString& path, MediaParams& preset, bool forceEnglish, QString* why = nullptr);

// Why the preset cannot be used, naming the value at fault; empty when it can.
QString problem(const MediaParams& preset);

// Reads the preset file and checks it; false with the reason in `why` when
// it cannot be read or used. One of the user's own presets (`own`) is read
// only as the user's own regular file (loadOwnFile).
bool read(const QString& path, MediaParams& preset, bool forceEnglish, QString* why, bool own = false);

} // namespace PresetCheck
