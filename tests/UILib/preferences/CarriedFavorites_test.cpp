// An earlier version's favourites file, line by line: only a setting's key
// as the settings library writes it ("<" or ">", then the setting's path
// below its folder, "/" first) is carried; any other line is dropped.
#include "CarriedFavorites.h"
#include "SettingsManager.h"

#include <gtest/gtest.h>

namespace {

QStringList carried(const QString& text)
{
    const QHash<QString, QString> renamed{ { QStringLiteral("Warm.r1o"), QStringLiteral("Portraits__Warm.r1o") } };
    return carriedFavorites(
        text, renamed, [](QString&) {}, [](const QString& path) { return path == QLatin1String("Films__Grain.r1o"); });
}

TEST(CarriedFavorites, OnlyTheKeysTheLibraryWritesAreCarried)
{
    const struct
    {
        const char* line;
        const char* kept; // nullptr: dropped
    } cases[] = {
        { "</Warm.r1o", "</Portraits__Warm.r1o" },
        { ">/Films__Grain.r1o", ">/Films__Grain.r1o" },
        { "</Warm.r1o\r", "</Portraits__Warm.r1o" },
        { ">/Films__Grain.r1o\r", ">/Films__Grain.r1o" },
        // Another character where the "/" belongs.
        { "<xWarm.r1o", nullptr },
        { "<\\Warm.r1o", nullptr },
        { "< Warm.r1o", nullptr },
        { ">xFilms__Grain.r1o", nullptr },
        { ">>Films__Grain.r1o", nullptr },
        { "><Films__Grain.r1o", nullptr },
        // No "<" or ">", or nothing after it.
        { "/Warm.r1o", nullptr },
        { "Warm.r1o", nullptr },
        { "<", nullptr },
        { ">", nullptr },
        { "</", nullptr },
        { ">/", nullptr },
        // Not a setting brought in, not in the factory folder.
        { "</Gone.r1o", nullptr },
        { ">/Films__Gone.r1o", nullptr },
        { ">//Films__Grain.r1o", nullptr },
        { ">/../Films__Grain.r1o", nullptr },
    };
    for (const auto& c : cases) {
        const QStringList expected = c.kept ? QStringList{ QString::fromUtf8(c.kept) } : QStringList();
        EXPECT_EQ(carried(QString::fromUtf8(c.line) + QLatin1Char('\n')), expected) << c.line;
    }
}

// A file the settings library wrote reads back whole.
TEST(CarriedFavorites, AFileTheLibraryWroteIsCarriedWhole)
{
    const QString text = SettingsManager::settingKey(QStringLiteral("/Warm.r1o"), true, false) + QLatin1Char('\n')
                         + SettingsManager::settingKey(QStringLiteral("/Films__Grain.r1o"), false, false)
                         + QLatin1Char('\n');
    EXPECT_EQ(carried(text), (QStringList{ QStringLiteral("</Portraits__Warm.r1o"), QStringLiteral(">/Films__Grain.r1o") }));
}

} // namespace
