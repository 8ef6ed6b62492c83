#pragma once

#include <QString>

#include <functional>

// Asks a raw file's reader for one of its colour values (the camera neutral
// or the white point). A reader that throws makes the file one the program
// cannot use: the query logs it and says so, and the metadata read ends.
class RawColourQuery
{
public:
    // The value names of the log line.
    static const char* const kCameraNeutral; // "camNeutral"
    static const char* const kWhitePoint;    // "WhiteXY"

    // Runs `ask`; false, with the line "Image <readPath> threw exception
    // while reading <value>" in the console log, when it threw.
    static bool run(const QString& readPath, const char* value, const std::function<void()>& ask);
};
