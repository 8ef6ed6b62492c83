/*
 * Scores how well a stored lens entry fits the lens described by a pattern. Names are cut into
 * sets of words, numbers and punctuation, and two names are as similar as their sets overlap.
 * LensMatcher prepares the pattern's words and mounts once, so score can run over many entries
 * without asking the database again. In score a clash in type, crop factor, range or mount ends
 * with 0 at once, while a missing number or mount is passed over. The model name comes last and
 * must share a word with the pattern.
 */
#include "LensfunStrCmp.h"

#include "LensDatabaseXml.h"
#include "LensProfileDatabase.h"

namespace {

// Beyond ASCII only decimal digits count; a superscript two is no digit and joins letter runs.
bool isDigit(QChar c)
{
    if (c.unicode() < 0x80)
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return c.category() == QChar::Number_DecimalDigit;
}

} // namespace

LensfunFuzzyStrCmp::LensfunFuzzyStrCmp(const QString& pattern, bool allWords)
    : allWords(allWords)
{
    split(pattern, words);
}

// Cuts at each change between digits, punctuation and other characters, dropping a lone f and lone
// punctuation except * and +: "EF 24-70mm f/2.8L" gives ef, 24, 70, mm, 2.8 and l.
void LensfunFuzzyStrCmp::split(const QString& text, QSet<QString>& words)
{
    words.clear();
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            while (i < n && text.at(i).isSpace())
                ++i;
            continue;
        }
        const int start = i;
        QString word;
        if (isDigit(c)) {
            while (i < n && (isDigit(text.at(i)) || text.at(i) == QLatin1Char('.')))
                ++i;
            word = text.mid(start, i - start);
        } else if (c.isPunct()) {
            while (i < n && text.at(i).isPunct())
                ++i;
            word = text.mid(start, i - start);
        } else {
            while (i < n && !text.at(i).isSpace() && !isDigit(text.at(i)) && !text.at(i).isPunct())
                ++i;
            word = text.mid(start, i - start).toLower();
        }
        if (word.size() == 1) {
            const QChar w = word.at(0);
            if (w == QLatin1Char('f') || (w.isPunct() && w != QLatin1Char('*') && w != QLatin1Char('+')))
                continue;
        }
        if (!word.isEmpty())
            words.insert(word);
    }
}

int LensfunFuzzyStrCmp::compare(const QString& candidate) const
{
    if (words.isEmpty())
        return 0;
    QSet<QString> other;
    split(candidate, other);
    if (other.isEmpty())
        return 0;
    // A smaller set cannot hold every pattern word.
    if (allWords && other.size() < words.size())
        return 0;
    int common = 0;
    for (const QString& word : words) {
        if (other.contains(word))
            ++common;
        else if (allWords)
            return 0;
    }
    // Four shared words between sets of 6 and 4 give 800 / 10 = 80; equal sets give 100.
    return common * 200 / (words.size() + other.size());
}

int LensfunFuzzyStrCmp::compareWithNames(const QString& name, const QHash<QString, QString>& namesForLang) const
{
    int best = compare(name);
    for (auto it = namesForLang.cbegin(); it != namesForLang.cend() && best < 100; ++it)
        best = std::max(best, compare(it.value()));
    return best;
}

// Keeps a pointer to pattern, which must outlive the matcher.
LensMatcher::LensMatcher(const LensProfileDatabase* database, const XML::Lens& pattern, bool allWords)
    : pattern(&pattern), modelCmp(pattern.model, allWords)
{
    for (const QString& mount : pattern.mounts)
        ownMounts.insert(mount);
    if (!database)
        return;
    // ownMounts is complete by now, so a mount the pattern itself lists never also lands in
    // compatibleMounts.
    for (const QString& mount : pattern.mounts) {
        for (const QString& compatible : database->compatibleMounts(mount)) {
            if (!ownMounts.contains(compatible))
                compatibleMounts.insert(compatible);
        }
    }
}

namespace {

// Thresholds run downwards and the first one met decides: p = 1.6 against c = 1.5 is a ratio of
// 1.067 and gives 10, equal factors give 12.
int cropFactorPoints(double p, double c)
{
    if (p >= 1.41 * c)
        return 2;
    if (p >= 1.31 * c)
        return 4;
    if (p >= 1.21 * c)
        return 6;
    if (p >= 1.11 * c)
        return 8;
    if (p >= 1.01 * c)
        return 10;
    if (p >= 0.99 * c)
        return 12;
    if (p >= 0.96 * c)
        return 3;
    return 0;
}

} // namespace

int LensMatcher::score(const XML::Lens& candidate) const
{
    int points = 0;
    if (pattern->type != XML::LensUnknown && pattern->type != candidate.type)
        return 0;

    const double p = pattern->cropFactor;
    const double c = candidate.cropFactor;
    // A pattern without a crop factor (0) skips this refusal.
    if (p > 0.01 && p < 0.96 * c)
        return 0;
    points += cropFactorPoints(p, c);

    const std::pair<double, double> ranges[] = {{pattern->focal.min, candidate.focal.min},
                                                {pattern->focal.max, candidate.focal.max},
                                                {pattern->aperture.min, candidate.aperture.min},
                                                {pattern->aspectRatioAsReal(), candidate.aspectRatioAsReal()}};
    for (const auto& range : ranges) {
        const float a = float(range.first);
        const float b = float(range.second);
        // A zero on either side is neither scored nor held against the entry. Otherwise 50 against
        // 50.4 passes (0.992) and 50 against 51 (0.980) refuses it.
        if (a == 0 || b == 0)
            continue;
        const double ratio = double(a / b);
        if (ratio <= 0.99 || ratio >= 1.01)
            return 0;
        points += 10;
    }

    if (!candidate.mounts.isEmpty() && (!ownMounts.isEmpty() || !compatibleMounts.isEmpty())) {
        int mountPoints = 0;
        for (const QString& mount : candidate.mounts) {
            if (ownMounts.contains(mount)) {
                mountPoints = 10;
                break;
            }
            if (compatibleMounts.contains(mount)) {
                mountPoints = 5;
                break;
            }
        }
        if (mountPoints == 0)
            return 0;
        points += mountPoints;
    }

    if (!pattern->maker.isEmpty() && !candidate.maker.isEmpty()
        && pattern->maker.trimmed().compare(candidate.maker.trimmed(), Qt::CaseInsensitive) == 0)
        points += 10;

    const int similarity = modelCmp.compareWithNames(candidate.model, candidate.modelForLang);
    if (similarity == 0)
        return 0;
    // Similarity 80 adds 32. The floor of 1 keeps a weak name match from returning 0, which means
    // no fit.
    return points + std::max(1, 4 * similarity / 10);
}
