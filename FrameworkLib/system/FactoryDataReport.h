#pragma once

#include <QString>

// The one line a start writes to the log about the program's factory data
// (the presets and textures the build installs in the machine-wide product
// folder): where they are, or what of them is missing. The panels that read
// them say nothing more of a missing one, so a build without its data
// writes this line and no line per file.
class FactoryDataReport
{
public:
    // productFolder: the machine-wide product folder, without a trailing "/".
    static QString lineFor(const QString& productFolder);
};
