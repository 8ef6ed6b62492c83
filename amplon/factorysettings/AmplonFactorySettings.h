#pragma once

#include <QString>
#include <QStringList>

namespace amplon {

// The settings Amplon 3 ships, written by our own code when the program is
// built: the build puts them in <build>/amplon/share/amplon3, the built-in
// settings folder of the program in the build tree, and installs them as
// <prefix>/share/amplon3 beside the installed program.
//
// Two kinds, each a settings file of the program's format:
// - Amplon/Factory Default.r1o: the filter's registered defaults, the
//   neutral setting "Reset All Controls" loads;
// - Size-Presets/*.r1o: the document-size presets, "Default" (the image's
//   own size, the preset a setting names by default) at the top, prints in
//   inches and ISO A sizes at 300 pixels per inch in the category "Print",
//   turning with the photograph, and screens in pixels in "Screen".
class AmplonFactorySettings
{
public:
    // Writes every file below base, replacing files of the same names;
    // false, with the reason in *error, at the first that cannot be written.
    static bool write(QString const& base, QString* error = nullptr);

    // The files written, relative to base.
    static QStringList files();
};

} // namespace amplon
