/*
 * Checks the path comparison bf_pathicmp, the shortened folder paths shown to users and the
 * composing of Unicode text. The comparison is tested with fixed vectors first, then against
 * referencePathCompare on random text, and last for consistency when sorting. Its results are
 * reduced to their sign wherever two of them are compared, because only the direction carries
 * meaning. The random tests use fixed seeds, so a failure can be repeated.
 */
#include "StringUtils.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <random>

namespace {

// Maps a result to -1, 0 or 1; for -5 it is 0 - 1 = -1.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// A pair in which the first path must sort strictly ahead of the second.
struct OrderCase {
    QString before;
    QString after;
};

// Lets GoogleTest print a failing parameter as readable text instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const OrderCase& c)
{
    return os << c.before.toStdString() << " < " << c.after.toStdString();
}

class PathOrderTest : public ::testing::TestWithParam<OrderCase>
{
};

// A prefix shared by both paths must not change their order, and swapping the arguments must
// reverse it.
TEST_P(PathOrderTest, SortsBeforeWithAnyCommonPrefix)
{
    const OrderCase& c = GetParam();
    for (const QString& prefix : {QString(), QStringLiteral("/"), QStringLiteral("/Users/u/Pictures/"),
                                 QStringLiteral("2020/"), QStringLiteral("a7/")}) {
        const QString a = prefix + c.before;
        const QString b = prefix + c.after;
        EXPECT_LT(bf_pathicmp(a, b), 0) << a.toStdString() << " vs " << b.toStdString();
        EXPECT_GT(bf_pathicmp(b, a), 0) << b.toStdString() << " vs " << a.toStdString();
    }
}

// In "IMG_9.JPG" against "IMG_10.JPG" the longer run of digits is the larger number, although 9 is
// greater than 1. "folder/z.jpg" precedes "folder a/a.jpg" because the text before the slash is
// compared as a unit and "folder" is the shorter one.
INSTANTIATE_TEST_SUITE_P(
    Vectors, PathOrderTest,
    ::testing::Values(OrderCase{"x3/", "x4/"}, OrderCase{"x001", "x002"}, OrderCase{"b/", "b!/"},
                      OrderCase{"b!/a", "ba/a"}, OrderCase{"xxx/a b/www1", "xxx/A b/www2"},
                      OrderCase{QStringLiteral("xxx/aYb/www1"), QStringLiteral("xxx/a\u00AAb/Www1")},
                      OrderCase{"IMG_9.JPG", "IMG_10.JPG"}, OrderCase{"folder/z.jpg", "folder a/a.jpg"}));

TEST(PathIcmp, LeadingCharacterCases)
{
    const QString one(QChar(0x0001));
    EXPECT_GT(bf_pathicmp(QStringLiteral("500"), one), 0);
    EXPECT_GT(bf_pathicmp(QStringLiteral("5"), one), 0);
    EXPECT_GT(bf_pathicmp(QStringLiteral("/500"), QStringLiteral("/") + one), 0);
    EXPECT_LT(bf_pathicmp(QString(), QStringLiteral("a")), 0);
    EXPECT_GT(bf_pathicmp(QStringLiteral("a"), QString()), 0);
    // A null string and an empty one count as equal.
    EXPECT_EQ(bf_pathicmp(QString(), QLatin1String("")), 0);
    // The slash comes first even against U+0001, since it ends a text run: an empty run is
    // compared with a run of one character.
    EXPECT_LT(bf_pathicmp(QStringLiteral("/"), one), 0);
}

TEST(PathIcmp, CameraNamesSortByNumberValue)
{
    const QStringList order = {"D1", "D1H", "D1S", "D2", "D3", "D4", "D4S", "D200", "D3300"};
    for (int i = 0; i < order.size(); ++i) {
        for (int j = 0; j < order.size(); ++j) {
            // Running over the full square of pairs covers both argument orders and each name
            // against itself. "D4S" precedes "D200" because one digit is fewer than three,
            // whatever follows.
            EXPECT_EQ(sign(bf_pathicmp(order[i], order[j])), sign(i - j))
                << order[i].toStdString() << " vs " << order[j].toStdString();
        }
    }
}

TEST(PathIcmp, EqualityAndCase)
{
    const QString s = QStringLiteral("/Users/u/Pictures/IMG_0001.CR2");
    EXPECT_EQ(bf_pathicmp(s, s), 0);
    // This constructor copies the characters, so equality has to come from the contents and not
    // from a shared buffer.
    EXPECT_EQ(bf_pathicmp(s, QString(s.constData(), s.size())), 0);
    EXPECT_EQ(bf_pathicmp(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    EXPECT_NE(bf_pathicmp(QStringLiteral("abc"), QStringLiteral("ABC"), Qt::CaseSensitive), 0);
    EXPECT_EQ(bf_pathicmp(QStringLiteral("Trip/IMG_12.jpg"), QStringLiteral("trip/img_12.JPG")), 0);
}

TEST(PathIcmp, NonLatinDigitsCompareAsDigits)
{
    // Arabic-Indic digits: a run of them against a letter follows the digit rule.
    const QString arabicOne(QChar(0x0661));
    EXPECT_NE(bf_pathicmp(arabicOne, QStringLiteral("a")), 0);
    // After one equal digit the first string is at its end, and the shorter run sorts first.
    EXPECT_LT(bf_pathicmp(QStringLiteral("x") + QChar(0x0661), QStringLiteral("x") + QChar(0x0661) + QChar(0x0661)), 0);
}

// Straight transcription of the comparison rules, without the shortcuts of
// the product code (skipping the common part, folding ASCII inline). Used
// as an oracle: both must always agree in sign.
int referencePathCompare(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    const int na = a.size();
    const int nb = b.size();
    if (na == 0 || nb == 0)
        return na == nb ? 0 : (na == 0 ? -1 : 1);
    // This rule looks only at the very first characters; digits met later are handled by the run
    // rules below.
    if (a[0].isDigit() != b[0].isDigit())
        return a[0].unicode() - b[0].unicode();
    int ia = 0;
    int ib = 0;
    auto atEnd = [&] { return ia >= na || ib >= nb; };
    // A text run ends at a digit or a slash, so both are kept out of the plain text comparison.
    auto isText = [](QChar c) { return !c.isDigit() && c != '/'; };
    while (!atEnd()) {
        int ea = ia;
        while (ea < na && isText(a[ea]))
            ++ea;
        int eb = ib;
        while (eb < nb && isText(b[eb]))
            ++eb;
        const int r = QStringView(a).mid(ia, ea - ia).compare(QStringView(b).mid(ib, eb - ib), cs);
        if (r != 0)
            return r;
        ia = ea;
        ib = eb;
        if (atEnd())
            break;
        // Slashes are skipped in pairs only. For "a//b" against "a/b" one slash is left over, and
        // the next round compares an empty run with "b", putting the doubled slash first.
        while (ia < na && ib < nb && a[ia] == '/' && b[ib] == '/') {
            ++ia;
            ++ib;
        }
        if (atEnd())
            break;
        // A zero on either side switches to comparing digit by digit, where the first difference
        // decides and length does not: "x010" precedes "x02", as 1 is less than 2.
        if (a[ia] == '0' || b[ib] == '0') {
            while (ia < na && ib < nb) {
                const bool da = a[ia].isDigit();
                const bool db = b[ib].isDigit();
                if (da && db) {
                    if (a[ia] != b[ib])
                        return a[ia].unicode() - b[ib].unicode();
                    ++ia;
                    ++ib;
                } else if (da || db) {
                    // Here the side that still has a digit sorts first, the reverse of the branch
                    // for runs without a leading zero.
                    return da ? -1 : 1;
                } else {
                    break;
                }
            }
        } else {
            // Remembers the first differing digit, which counts only if both runs turn out equally
            // long. For 199 against 200 it is 1 - 2 = -1 and decides; for 10 against 9 it is
            // negative too, but the longer run overrides it.
            int first = 0;
            bool passed = false;
            for (;;) {
                const bool da = ia < na && a[ia].isDigit();
                const bool db = ib < nb && b[ib].isDigit();
                if (da && db) {
                    if (first == 0)
                        first = a[ia].unicode() - b[ib].unicode();
                    passed = true;
                    ++ia;
                    ++ib;
                } else if (!da && !db) {
                    if (first != 0)
                        return first;
                    break;
                } else {
                    // Without a digit pair passed, this is still the first round, so the end check
                    // above keeps both indexes in range. "/5" against "/a" ends here.
                    if (!passed)
                        return a[ia].unicode() - b[ib].unicode();
                    return da ? 1 : -1;
                }
            }
        }
    }
    // Everything compared so far was equal, so the path that ran out first sorts first, as "D1"
    // does before "D1H".
    if (ia >= na)
        return ib >= nb ? 0 : -1;
    return 1;
}

TEST(PathIcmp, AgreesWithTheRulesOnRandomText)
{
    std::mt19937 rng(11);
    // The mix aims at the special rules: zeros, doubled slashes, a non-Latin digit, and letters
    // differing only in case, including a pair outside the basic plane that takes two QChars each.
    const QStringList fragments = {"a", "B", "b", "/", "//", "0", "00", "1", "5", "9", "12", " ", ".", "_",
                                QStringLiteral("\u00E9"), QStringLiteral("\u00C9"), QStringLiteral("\u0661"),
                                QStringLiteral("\u00AA"), QStringLiteral("\U00010400"), QStringLiteral("\U00010428"),
                                QStringLiteral("\u00DF"), "IMG_", "DSC", "CR2", "jpg", "JPG"};
    auto randomText = [&](int maxFragments) {
        QString t;
        // The added one lets the count be zero, so empty strings occur as well.
        const int n = int(rng() % unsigned(maxFragments + 1));
        for (int i = 0; i < n; ++i)
            t += fragments[int(rng() % unsigned(fragments.size()))];
        return t;
    };
    for (int i = 0; i < 40000; ++i) {
        // Every other round shares a beginning, which may stop inside a number: "1" followed by
        // "5" or "12" gives 15 against 112, where the whole run must be weighed.
        const QString common = (i % 2) ? randomText(6) : QString();
        const QString a = common + randomText(5);
        const QString b = common + randomText(5);
        for (Qt::CaseSensitivity cs : {Qt::CaseInsensitive, Qt::CaseSensitive}) {
            ASSERT_EQ(sign(bf_pathicmp(a, b, cs)), sign(referencePathCompare(a, b, cs)))
                << a.toStdString() << " vs " << b.toStdString() << " cs " << int(cs);
        }
    }
}

// The comparison keys sets and maps all over the program, so it must at least
// be antisymmetric and consistent for sorting on realistic names.
TEST(PathIcmp, AntisymmetricAndSortConsistentOnCameraNames)
{
    std::mt19937 rng(7);
    const QStringList stems = {"IMG_", "DSC", "dsc", "_MG_", "P", "DSCF", "Trip/IMG_", "2020/07/DSC", "a b/", ""};
    const QStringList exts = {".CR2", ".jpg", ".JPG", " (2).jpg", ".NEF", "/", ""};
    QStringList names;
    for (int i = 0; i < 600; ++i) {
        const int digits = 1 + int(rng() % 5);
        QString number;
        for (int d = 0; d < digits; ++d)
            number += QChar('0' + int(rng() % 10));
        names << stems[int(rng() % stems.size())] + number + exts[int(rng() % exts.size())];
    }
    for (int i = 0; i < names.size(); ++i) {
        // Starting at i includes each name against itself, where only 0 equals its own negation.
        // The step of 7 keeps the number of pairs down.
        for (int j = i; j < names.size(); j += 7)
            ASSERT_EQ(sign(bf_pathicmp(names[i], names[j])), -sign(bf_pathicmp(names[j], names[i])))
                << names[i].toStdString() << " vs " << names[j].toStdString();
    }
    // std::sort requires a strict weak ordering; with an inconsistent comparison its behaviour is
    // undefined.
    std::sort(names.begin(), names.end(), [](const QString& x, const QString& y) { return bf_pathicmp(x, y) < 0; });
    for (int i = 1; i < names.size(); ++i)
        ASSERT_LE(bf_pathicmp(names[i - 1], names[i]), 0)
            << names[i - 1].toStdString() << " vs " << names[i].toStdString();
}

TEST(FolderDisplayPath, StandardFoldersAndVolumes)
{
    const QStringList standard = {QStringLiteral("/Users/u/Pictures"), QStringLiteral("/Users/u/Desktop"),
                                  QStringLiteral("/Users/u")};
    const QString arrow = QStringLiteral(" \u25B9 ");
    // Both "/Users/u/Pictures" and "/Users/u" contain this path, and the longer one gives the name
    // to start from.
    EXPECT_EQ(folderDisplayPath("/Users/u/Pictures/2020/Trip", true, standard),
              "Pictures" + arrow + "2020" + arrow + "Trip");
    EXPECT_EQ(folderDisplayPath("/Users/u/Other", true, standard), "u" + arrow + "Other");
    EXPECT_EQ(folderDisplayPath("/Volumes/Card/DCIM", true, standard), "Card" + arrow + "DCIM");
    EXPECT_EQ(folderDisplayPath("/Library/X", true, standard), "Library" + arrow + "X");
    EXPECT_EQ(folderDisplayPath("/Volumes/Card/DCIM", false, standard), "/Card/DCIM");
    // Matching ignores case, and the result takes the spelling from the list. Unlike a volume, a
    // standard folder gets no leading slash.
    EXPECT_EQ(folderDisplayPath("/users/U/pictures/x", false, standard), "Pictures/x");
}

TEST(FolderDisplayPath, LinuxMountPointsCountAsVolumes)
{
    // The mount points below contain the user's name, so USER is set for the test and put back at
    // the end.
    const QByteArray savedUser = qgetenv("USER");
    qputenv("USER", "anna");
    const QString arrow = QStringLiteral(" \u25B9 ");
    EXPECT_EQ(folderDisplayPath("/run/media/anna/Card/DCIM", true, {}), "Card" + arrow + "DCIM");
    EXPECT_EQ(folderDisplayPath("/media/anna/Card/DCIM", false, {}), "/Card/DCIM");
    EXPECT_EQ(folderDisplayPath("/mnt/archive/2020", false, {}), "/archive/2020");
    // Only whole path elements are taken for a mount point.
    EXPECT_EQ(folderDisplayPath("/mntx/a", false, {}), "/mntx/a");
    // A null value means the variable was not set at all, which differs from being set but empty.
    if (savedUser.isNull())
        qunsetenv("USER");
    else
        qputenv("USER", savedUser);
}

TEST(FolderDisplayPath, StandardFoldersLongestFirst)
{
    const QStringList folders = folderDisplayStandardFolders();
    // Comparing neighbours is enough to prove the order of the whole list; equal lengths are
    // allowed.
    for (int i = 1; i < folders.size(); ++i)
        EXPECT_GE(folders[i - 1].size(), folders[i].size());
}

TEST(ToNfc, ComposesDecomposedText)
{
    // The letter e and a combining accent are two code units here and become the single U+00E9.
    const QString decomposed = QStringLiteral("Cafe\u0301");
    EXPECT_EQ(toNfc(decomposed), QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(toNfc(QStringLiteral("plain")), QStringLiteral("plain"));
}

} // namespace
