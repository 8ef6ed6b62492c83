#pragma once

#include <QString>

#include <functional>

// The help pages that panels below the application open: the application
// hands in its translatable addresses at start, so that a translation can
// send its readers to pages in their language and every address has one
// source. Without them (a program without the application) an address is
// empty and the request is logged.
class HelpPageAddresses
{
public:
    struct Sources
    {
        std::function<QString()> captureTimeFormats;
        std::function<QString()> selecting;
    };

    // Set once, on the main thread, before any panel asks.
    static void setSources(Sources sources);

    // Help on the formats of capture times in file names.
    static QString captureTimeFormats();
    // Help on selecting parts of an image.
    static QString selecting();
};
