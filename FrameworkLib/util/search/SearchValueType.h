#pragma once

#include <QtGlobal>

// The kind of a search value; each has one class and one letter in the
// text form (SearchValueLetters).
enum class SearchValueType : qint32 {
    Undefined = 0,
    Simple = 1,
    String = 2,
    Array = 3,
    Range = 4,
    StringSet = 5,
    IntSet = 6,
    VirtualPaths = 7,
    Paths = 8,
    FullText = 9,
    Bool = 10,
};

// How a text is compared with a criterion text k.
enum class StringMatchMode : qint32 {
    Equal = 0,       // the text equals k
    NotEqual = 1,    // it does not
    Contains = 2,    // k occurs in the text
    NotContains = 3, // k does not occur in it
    StartsWith = 4,
    EndsWith = 5,
};

// How a list of criteria combines.
enum class SetMatchMode : qint32 {
    All = 0,  // every criterion matches
    Any = 1,  // at least one does
    None = 2, // none does
};
