#pragma once

#include <QString>

// The files this run found it cannot read, each with why: the first report
// of a file writes one log line naming it ("The file ... cannot be read:
// ..."), later ones write nothing, however often the scanner, the
// thumbnails and the renders meet it. Past the first files of one reason
// the files are counted instead (RepeatedReasons). The window
// asks for the reason to show it on the file's thumbnail. Any thread.
class UnreadableFiles
{
public:
    static void report(const QString& path, const QString& reason);
    // A sound file a memory budget kept from being decoded: its reason is
    // shown until a real failure of the file replaces it, and its first
    // refusal is logged as the budget's, not as unreadable.
    static void refusedByBudget(const QString& path, const QString& reason);
    // Logs how many files of each reason were counted and not named.
    static void summarise();
    // The reason first reported for path, else its budget's refusal; empty
    // when neither was.
    static QString reasonFor(const QString& path);
    // A file that reads again (replaced, say) is forgotten.
    static void forget(const QString& path);
};
