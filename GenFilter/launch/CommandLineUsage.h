#pragma once

#include <QString>

// The forms of the main program's command line, as "-h" and "--help" print
// them (on standard output) and a line that does not parse is answered with
// (on standard error).
class CommandLineUsage
{
public:
    static QString text();
};
