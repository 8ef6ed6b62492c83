#include "LensfunStrCmp.h"

#include "LensDatabaseXml.h"

#include <gtest/gtest.h>

namespace {

QSet<QString> words(const QString& text)
{
    QSet<QString> result;
    LensfunFuzzyStrCmp::split(text, result);
    return result;
}

QSet<QString> set(std::initializer_list<const char*> list)
{
    QSet<QString> result;
    for (const char* w : list)
        result.insert(QString::fromUtf8(w));
    return result;
}

TEST(LensfunFuzzyStrCmp, SplitsIntoWordsNumbersAndSigns)
{
    EXPECT_EQ(words(QStringLiteral("   \t  my words")), set({"my", "words"}));
    EXPECT_EQ(words(QStringLiteral("Left-Right Alpha/Beta12 a f + *")),
              set({"left", "right", "alpha", "beta", "12", "a", "+", "*"}));
    EXPECT_EQ(words(QStringLiteral("Nikon AF-S DX NIKKOR 16-80mm f/2.8-4E ED VR Lens")),
              set({"nikon", "af", "s", "dx", "nikkor", "16", "80", "mm", "2.8", "4", "e", "ed", "vr", "lens"}));
    EXPECT_EQ(words(QStringLiteral("Fujifilm 16501109 XF 100-400mm f/4.5-5.6 R LM OIS wr Lens")),
              set({"fujifilm", "16501109", "xf", "100", "400", "mm", "4.5", "5.6", "r", "lm", "ois", "wr", "lens"}));
    EXPECT_EQ(words(QStringLiteral("Canon EF 8-15mm f/4L Fisheye USM Ultra-Wide Zoom Lens")),
              set({"canon", "ef", "8", "15", "mm", "4", "l", "fisheye", "usm", "ultra", "wide", "zoom", "lens"}));
}

TEST(LensfunFuzzyStrCmp, ScoresTheDiceCoefficientOfTheWordSets)
{
    for (const char* name : {"Nikon AF-S DX NIKKOR 16-80mm f/2.8-4E ED VR Lens",
                             "Canon EF 8-15mm f/4L Fisheye USM Ultra-Wide Zoom Lens",
                             "Nikon AF Zoom-Nikkor 18-35mm f/3.5-4.5D IF-ED"})
        EXPECT_EQ(LensfunFuzzyStrCmp(QString::fromUtf8(name), true).compare(QString::fromUtf8(name)), 100);
    const QString pattern = QStringLiteral("FinePix S100FS");
    const QString candidate = QStringLiteral("FinePix S5500 & compatibles (Standard)");
    EXPECT_EQ(LensfunFuzzyStrCmp(pattern, true).compare(candidate), 0);
    // {finepix, s, 100, fs} against {finepix, s, 5500, compatibles, standard}:
    // 2 common words, 2 * 200 / 9.
    EXPECT_EQ(LensfunFuzzyStrCmp(pattern, false).compare(candidate), 44);
    EXPECT_EQ(LensfunFuzzyStrCmp(pattern, false).compare(QString()), 0);
    EXPECT_EQ(LensfunFuzzyStrCmp(pattern, false).compare(QStringLiteral(" - / ")), 0);
    // The best of a name and its translations.
    const QHash<QString, QString> names{{QStringLiteral("en"), QStringLiteral("finepix s100fs")}};
    EXPECT_EQ(LensfunFuzzyStrCmp(pattern, true).compareWithNames(candidate, names), 100);
}

XML::Lens lens(const char* model, QStringList mounts, double cropFactor)
{
    XML::Lens l;
    l.type = XML::LensRectilinear;
    l.maker = QStringLiteral("Maker");
    l.model = QString::fromUtf8(model);
    l.mounts = mounts;
    l.cropFactor = cropFactor;
    return l;
}

TEST(LensMatcher, ScoresCropFactorRangesMountMakerAndModel)
{
    XML::Lens pattern = lens("Maker 50mm f/1.8", {QStringLiteral("A")}, 1.5);
    pattern.type = XML::LensUnknown;
    XML::completeRanges(pattern.model, XML::Calibration(), pattern);
    const LensMatcher matcher(nullptr, pattern, true);

    XML::Lens candidate = lens("Maker 50mm f/1.8", {QStringLiteral("A")}, 1.0);
    XML::completeRanges(candidate.model, XML::Calibration(), candidate);
    // Crop 1.5 against 1.0: 2; focal min, max, aperture and aspect ratio
    // (both "" -> 0, so nothing): 30; mount 10; maker 10; model 100% -> 40.
    EXPECT_EQ(matcher.score(candidate), 2 + 30 + 10 + 10 + 40);

    candidate.cropFactor = 1.6; // 1.5 < 0.96 * 1.6
    EXPECT_EQ(matcher.score(candidate), 0);
    candidate.cropFactor = 1.5;
    EXPECT_EQ(matcher.score(candidate), 12 + 30 + 10 + 10 + 40);

    candidate.mounts = QStringList{QStringLiteral("Z"), QStringLiteral("A")};
    EXPECT_EQ(matcher.score(candidate), 12 + 30 + 10 + 10 + 40);
    candidate.mounts = QStringList{QStringLiteral("Z")};
    EXPECT_EQ(matcher.score(candidate), 0);
    candidate.mounts.clear();
    EXPECT_EQ(matcher.score(candidate), 12 + 30 + 0 + 10 + 40);

    candidate.focal.min = 55; // outside 1 %
    EXPECT_EQ(matcher.score(candidate), 0);
}

} // namespace
