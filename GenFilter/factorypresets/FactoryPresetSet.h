#pragma once

#include <QString>
#include <QStringList>

// The edit presets the program ships, written by our own code when the
// program is built: the build puts them in the factory settings folder of
// its data folder (<build>/share/Lumivane Software/Lumivane X7/Lumivane,
// where the program of the build tree looks) and installs them there.
//
// Two kinds, each an ".r1o" preset file of the settings library:
// - looks for the Presets panel: whole edits of a few values each, in the
//   categories "Basic", "Black & White" and "Creative", at the folder's top;
// - the partial presets of the adjustment panels' preset boxes, one folder
//   per set ("Tone/-8-Neutral.r1o"): each set's "Off", "Neutral" or
//   "Default" preset, which the edits name as their default, holding every
//   value of the set's controls at its registered default.
class FactoryPresetSet
{
public:
    // Writes every preset below folder, replacing files of the same names;
    // false, with the reason in *error, at the first that cannot be written.
    // The edit parameters are registered first.
    static bool write(const QString& folder, QString* error = nullptr);

    // The files written, relative to the folder.
    static QStringList files();
};
