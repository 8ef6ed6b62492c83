/*
 * Translates between enum numbers and the single letters of the text form, using a letter's
 * position in a constant table as its number. Both directions fall back to entry 0, so callers get
 * a usable result for any input.
 */
#include "SearchValueLetters.h"

#include <QLatin1String>

namespace {

// Letter i of a table is the letter of number i.
const QLatin1String kTypeLetters("uscaredvfxb");
// Order is part of the stored form: "c" sits at index 2, which is Contains. Reordering or
// inserting letters would change the meaning of texts already written.
const QLatin1String kStringModeLetters("qdcxse");
const QLatin1String kSetModeLetters("ayn");
const QLatin1String kBoolKindLetters("ie");

QChar letterOf(QLatin1String table, int number)
{
    if (number < 0 || number >= table.size())
        return QLatin1Char(table.at(0));
    return QLatin1Char(table.at(number));
}

int numberOf(QLatin1String table, QChar letter)
{
    for (int i = 0; i < table.size(); ++i) {
        if (letter == QLatin1Char(table.at(i)))
            return i;
    }
    // Same result as for the first letter, so a caller cannot tell an unknown letter from the
    // default.
    return 0;
}

} // namespace

QChar SearchValueLetters::typeLetter(int type) { return letterOf(kTypeLetters, type); }
int SearchValueLetters::typeFromLetter(QChar letter) { return numberOf(kTypeLetters, letter); }
QChar SearchValueLetters::stringModeLetter(int mode) { return letterOf(kStringModeLetters, mode); }
int SearchValueLetters::stringModeFromLetter(QChar letter) { return numberOf(kStringModeLetters, letter); }
QChar SearchValueLetters::setModeLetter(int mode) { return letterOf(kSetModeLetters, mode); }
int SearchValueLetters::setModeFromLetter(QChar letter) { return numberOf(kSetModeLetters, letter); }
QChar SearchValueLetters::boolKindLetter(int kind) { return letterOf(kBoolKindLetters, kind); }
int SearchValueLetters::boolKindFromLetter(QChar letter) { return numberOf(kBoolKindLetters, letter); }
