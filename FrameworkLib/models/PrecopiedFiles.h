#pragma once

#include <QString>

// Copies a card import can adopt instead of reading the card again: made
// ahead, while the user still reviewed the card, as hidden files of the
// destination folder. Called on the import's worker thread.
class PrecopiedFiles
{
public:
    virtual ~PrecopiedFiles() = default;

    // True when a copy attempt of `source` was known (it is forgotten now);
    // `moved` then tells whether a complete copy became `target`. False
    // leaves `moved` alone.
    virtual bool takeFile(const QString& source, const QString& target, bool& moved) = 0;
    // The import that took its files has ended, whole or not: copies it did
    // not take are not wanted any more. Any thread.
    virtual void importEnded() {}
};
