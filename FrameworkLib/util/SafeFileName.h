#pragma once

#include <QString>

// Checks for file and folder names that come from outside the program
// (templates, presets, metadata, cards) before they become paths.
namespace SafeFileName {

// The longest name most file systems here take, in UTF-8 bytes.
constexpr int kMaxNameBytes = 255;

// A name that stays inside its folder: not empty, not "." or "..", without
// a leading dot, a separator or a control character.
bool isPlainName(const QString& name);

// Separators and control characters become "_", a leading dot "_",
// trailing dots and blanks are dropped, and a name left empty (such as "",
// "." and "..") becomes "_"; everything else is kept.
QString plainName(const QString& name);

// The name cut to at most maxBytes UTF-8 bytes, keeping its extension (the
// text from the last dot) and never splitting a character.
QString capped(const QString& name, int maxBytes = kMaxNameBytes);

// Whether path, made absolute and clean, lies directly in folder.
bool isDirectlyInside(const QString& path, const QString& folder);

} // namespace SafeFileName
