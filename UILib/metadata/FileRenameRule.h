#pragma once

#include <QString>

// The name a file gets when the user types a new one for it: the typed name
// keeps the file's extension unless it names an equivalent one, and a name
// that would move the file out of its folder is refused.
class FileRenameRule
{
public:
    enum Outcome { Rename, Unchanged, Refused };

    // The new name in *result for Rename; *reason says why for Refused.
    static Outcome apply(const QString& current, const QString& typed, QString* result, QString* reason = nullptr);
    // Equal once both are brought to the same Unicode composition.
    static bool sameName(const QString& a, const QString& b);
};
