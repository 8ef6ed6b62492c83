#pragma once

#include <string>

// Makes a log text one line that shows what it names: a line feed (but
// those that end the text), carriage return or tab becomes \n, \r, \t;
// every other control character (C0, DEL and the C1 range) and every byte
// that is no part of valid UTF-8 becomes \xNN (a C1 character its two UTF-8 bytes). A name read from the file
// system carries a byte that is not valid UTF-8 as one character of
// U+F780..U+F7FF (the file name codec's form), shown as that byte's \xNN.
// So a file name cannot forge a line of its own, nor hide what it holds.
class LogLineText
{
public:
    static std::string escaped(const std::string& text);
};
