#pragma once

#include <QChar>

// The letters of the search values' text form, both ways. A number without
// a letter is written as its table's default (u, q, a, i); an unknown
// letter reads as the given fallback. Letters are case-sensitive. The
// tables are constant and may be read from any thread.
class SearchValueLetters
{
public:
    static QChar typeLetter(int type);
    static int typeFromLetter(QChar letter);
    static QChar stringModeLetter(int mode);
    static int stringModeFromLetter(QChar letter);
    static QChar setModeLetter(int mode);
    static int setModeFromLetter(QChar letter);
    static QChar boolKindLetter(int kind);
    static int boolKindFromLetter(QChar letter);
};
