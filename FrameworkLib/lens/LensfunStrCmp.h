#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class LensProfileDatabase;
namespace XML {
struct Lens;
}

// Word-by-word name similarity in per cent (the Dice coefficient of the two
// word sets). With allWords a candidate scores only when it holds every word
// of the pattern.
class LensfunFuzzyStrCmp
{
public:
    LensfunFuzzyStrCmp(const QString& pattern, bool allWords);

    static void split(const QString& text, QSet<QString>& words);

    int compare(const QString& candidate) const;
    // The best score of name and its language-tagged names.
    int compareWithNames(const QString& name, const QHash<QString, QString>& namesForLang) const;

private:
    bool allWords;
    QSet<QString> words;
};

// Scores how well a stored lens entry fits a lens described from an image:
// type, crop factor, focal and aperture ranges, aspect ratio, mount, maker and
// model. 0 means no fit; 112 is the best possible score.
class LensMatcher
{
public:
    // database (may be null) supplies the mounts compatible with the
    // pattern's; it is asked here, never while scoring.
    LensMatcher(const LensProfileDatabase* database, const XML::Lens& pattern, bool allWords);

    int score(const XML::Lens& candidate) const;

private:
    const XML::Lens* pattern;
    LensfunFuzzyStrCmp modelCmp;
    QSet<QString> ownMounts;
    QSet<QString> compatibleMounts;
};
