/*
 * Checks the static text functions that turn a preset's category and name into a file name, a
 * folder, a display text and a lookup key. A name is escaped on its way to disk and the display
 * function reverses that, so the two sides have to agree on the same "-N-" codes. Everything here
 * works on strings and touches no file on disk.
 */
#include "SettingsManager.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsManagerFileNames, BuildsFileNamesFromCategoryAndName)
{
    const struct
    {
        const char *category;
        const char *name;
        const char *file;
    } cases[] = {
        {"Portraits", " Soft / Warm ", "Portraits__Soft -5- Warm.r1o"},
        // Only the name is trimmed.
        {"Looks ", "Warm", "Looks __Warm.r1o"},
        {"", "  Warm ", "Warm.r1o"},
        {"A", "two  spaces", "A__two_spaces.r1o"},
        {"\\:<>", "/|\"*?'", "-1--2--3--4-__-5--6--7--8--9--10-.r1o"},
        // No separator, no parent folder and no control character survives.
        {"..", "../../etc/passwd", "..__..-5-..-5-etc-5-passwd.r1o"},
        {"", "..", "...r1o"},
        {"", "a\nb\tc", "a_b_c.r1o"},
    };
    for (const auto &c : cases) {
        const QString file = SettingsManager::presetFileName(QString::fromUtf8(c.category),
                                                             QString::fromUtf8(c.name));
        EXPECT_EQ(file.toStdString(), std::string(c.file)) << c.category << " / " << c.name;
        EXPECT_FALSE(file.contains('/'));
        EXPECT_FALSE(file.contains('\\'));
    }
    // A QString may hold a zero character, which a C string literal in the table above could not
    // carry.
    QString nul = QStringLiteral("a");
    nul += QChar(0);
    nul += QStringLiteral("b");
    EXPECT_EQ(SettingsManager::presetFileName(QString(), nul), QStringLiteral("a_b.r1o"));
    // Alone, a name made of dots would mean a folder, so its dots are replaced. The table row with
    // ".." keeps them, because there a suffix follows.
    EXPECT_EQ(SettingsManager::escapeFileName(".."), QStringLiteral("__"));
    EXPECT_EQ(SettingsManager::escapeFileName("."), QStringLiteral("_"));
}

TEST(SettingsManagerFileNames, DisplayTextRestoresEscapes)
{
    // The "Preset: " prefix is dropped, "__" reads as " > " and "-5-" as "/".
    EXPECT_EQ(SettingsManager::presetDisplayName("Preset: Portraits__Soft -5- Warm.r1o"),
              QStringLiteral("Portraits > Soft / Warm.r1o"));
    const QString file = SettingsManager::presetFileName("Cat:1", "Name \"x\" 'y' a*b?");
    EXPECT_EQ(SettingsManager::presetDisplayName(file), QStringLiteral("Cat:1 > Name \"x\" 'y' a*b?.r1o"));
    // Two spaces that became "_" stay "_".
    EXPECT_EQ(SettingsManager::presetDisplayName(SettingsManager::presetFileName("", "a  b")),
              QStringLiteral("a_b.r1o"));
}

TEST(SettingsManagerFileNames, BuildsPresetFolders)
{
    EXPECT_EQ(SettingsManager::presetFolder("/u", "Lumivane", "", false), QStringLiteral("/u/Lumivane/"));
    // A subfolder equal to the application folder is not nested a second time.
    EXPECT_EQ(SettingsManager::presetFolder("/u", "Lumivane", "Lumivane", false),
              QStringLiteral("/u/Lumivane/"));
    EXPECT_EQ(SettingsManager::presetFolder("/u", "Lumivane", "Mode", false),
              QStringLiteral("/u/Lumivane/Mode/"));
    // The last flag wins over the subfolder: "Mode" does not appear in the path.
    EXPECT_EQ(SettingsManager::presetFolder("/u", "Lumivane", "Mode", true),
              QStringLiteral("/u/Lumivane/Recently Used/"));
    EXPECT_EQ(SettingsManager::presetFilePath("Looks", "Warm", "/u", "Lumivane", "", false),
              QStringLiteral("/u/Lumivane/Looks__Warm.r1o"));
}

TEST(SettingsManagerFileNames, KeysTellUserFromFactoryPresets)
{
    EXPECT_EQ(SettingsManager::settingKey("/a.r1o", true, false), QStringLiteral("</a.r1o"));
    EXPECT_EQ(SettingsManager::settingKey("/a.r1o", false, true), QStringLiteral("</a.r1o"));
    EXPECT_EQ(SettingsManager::settingKey("/a.r1o", false, false), QStringLiteral(">/a.r1o"));
    // '<' sorts before '>' by character code, so the marker decides before the paths are compared,
    // even for "/z" against "/a".
    EXPECT_LT(SettingsManager::settingKey("/z.r1o", true, false), SettingsManager::settingKey("/a.r1o", false, false));
}

} // namespace
