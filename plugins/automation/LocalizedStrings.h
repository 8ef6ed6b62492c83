#pragma once

#include <string>

namespace automation {

// The plug-in's own "Localizable" strings, by number: the host layer lends
// it no string tables. 2 heads every alert of a run; 3 to 5 are the details
// of the refusals the user can act on.
class LocalizedStrings
{
public:
    enum Number
    {
        AlertMessage = 2,
        SmartObjects = 3,
        UnsupportedMode = 4,
        CanvasNotEnlarged = 5,
    };

    // The text "string_<number>", or "can't find" for a number the table
    // lacks.
    static std::string text(int number);
};

} // namespace automation
