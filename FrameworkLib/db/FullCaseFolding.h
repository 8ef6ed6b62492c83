#pragma once

#include <string>

// The case foldings of Unicode that turn one character into several
// ("ß" into "ss", the ligature "ﬁ" into "fi"): the full case
// folding's own share, beyond the one-to-one folding that SQLite's
// unicode61 tokenizer does. Folding both what is indexed and what is asked
// lets "strasse" find "Straße".
class FullCaseFolding
{
public:
    // Replaces every such character of the UTF-8 text by its folding; false
    // (out untouched) when the text holds none, which every ASCII text is
    // told at the cost of one look at each byte.
    static bool foldUtf8(const char* text, int size, std::string& out);

    // Whether the character is one that folds into several.
    static bool expands(char32_t character);

    // The characters that fold into several, in increasing order.
    static int expandingCount();
    static char32_t expandingAt(int index);
};
