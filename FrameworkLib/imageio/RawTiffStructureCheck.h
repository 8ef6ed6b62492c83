#pragma once

#include <string>

class QIODevice;

// Walks the TIFF structure of a raw file the way the raw library does when it
// opens one (the IFD chain and every SubIFD, depth first in entry order) and
// refuses the layouts that library crashes on, so that they fail as damaged
// files instead of taking the program down. One such layout is known: a
// 36-entry CFAPattern met before any 6 x 6 CFARepeatPatternDim. Structure that
// cannot be followed (offsets past the end, loops) ends the walk of that
// branch without refusing: the library reads many such files correctly.
// Files that do not start with a TIFF header pass.
class RawTiffStructureCheck
{
public:
    // Empty when the file may be opened; otherwise why it is refused.
    static std::string check(QIODevice& file);
};
