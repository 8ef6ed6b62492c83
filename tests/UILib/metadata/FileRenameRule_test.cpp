/*
 * Runs FileRenameRule::apply on pairs of current and typed names and checks the outcome, the new
 * name and the reason it hands back through pointers. The first test walks a table of extensions,
 * unchanged names and refused names. The second compares two Unicode spellings of one name. Both
 * pass plain strings, so no file has to exist.
 */
#include "FileRenameRule.h"

#include <gtest/gtest.h>

TEST(FileRenameRule, TheExtensionStaysUnlessTheTypedOneIsEquivalent)
{
    struct Case
    {
        const char* current;
        const char* typed;
        FileRenameRule::Outcome outcome;
        const char* result;
    };
    // The result column is compared for Rename rows alone. "b.jpg" replaces "a.jpeg" as typed
    // because both endings mean the same type, while "Beach.jpg" typed for a CR2 file becomes
    // "Beach.jpg.CR2".
    const Case cases[] = {
        { "IMG_1.CR2", "Beach", FileRenameRule::Rename, "Beach.CR2" },
        { "IMG_1.CR2", "Beach.cr2", FileRenameRule::Rename, "Beach.cr2" },
        { "IMG_1.CR2", "Beach.jpg", FileRenameRule::Rename, "Beach.jpg.CR2" },
        { "a.jpeg", "b.jpg", FileRenameRule::Rename, "b.jpg" },
        { "a.TIF", "b.tiff", FileRenameRule::Rename, "b.tiff" },
        // A name without a dot has no extension to keep.
        { "README", "Notes", FileRenameRule::Rename, "Notes" },
        { "a.jpg", "", FileRenameRule::Unchanged, "" },
        { "a.jpg", "a.jpg", FileRenameRule::Unchanged, "" },
        { "a.jpg", "a", FileRenameRule::Unchanged, "" },
        // Separators and the folder names would move the file elsewhere.
        { "a.jpg", "../b.jpg", FileRenameRule::Refused, "" },
        { "a.jpg", "sub/b.jpg", FileRenameRule::Refused, "" },
        { "a.jpg", "..", FileRenameRule::Refused, "" },
        { "a.jpg", ".", FileRenameRule::Refused, "" },
        { "a.jpg", "b\\c.jpg", FileRenameRule::Refused, "" },
    };
    for (const Case& c : cases) {
        // The rows share the same expectations, so the trace names the pair that failed.
        SCOPED_TRACE(std::string(c.current) + " -> " + c.typed);
        QString result;
        QString reason;
        EXPECT_EQ(FileRenameRule::apply(QString::fromUtf8(c.current), QString::fromUtf8(c.typed), &result, &reason),
                  c.outcome);
        if (c.outcome == FileRenameRule::Rename) {
            EXPECT_EQ(result, QString::fromUtf8(c.result));
        }
        if (c.outcome == FileRenameRule::Refused) {
            EXPECT_FALSE(reason.isEmpty());
        }
    }
}

TEST(FileRenameRule, AnotherCompositionOfTheSameNameIsNoRename)
{
    QString result;
    // "Café.jpg" composed, and with a combining acute accent.
    EXPECT_EQ(FileRenameRule::apply(QString::fromUtf8("Caf\xC3\xA9.jpg"), QString::fromUtf8("Cafe\xCC\x81.jpg"), &result),
              FileRenameRule::Unchanged);
}
