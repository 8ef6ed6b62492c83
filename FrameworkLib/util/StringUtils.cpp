#include "StringUtils.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringView>

#include <algorithm>

namespace {

const QChar kSlash = QLatin1Char('/');
const QChar kZero = QLatin1Char('0');

// '0'..'9', or any code unit of the Unicode category Nd.
inline bool isDigit(QChar c)
{
    return c.isDigit();
}

inline int diff(QChar a, QChar b)
{
    return int(a.unicode()) - int(b.unicode());
}

inline bool isText(QChar c)
{
    return c != kSlash && !isDigit(c);
}

inline int textRunEnd(const QChar* s, int i, int n)
{
    while (i < n && isText(s[i]))
        ++i;
    return i;
}

// The walk may skip the identical leading part of both strings up to the
// start of the last path element inside it: every step up to there compares
// equal, and the walk would arrive there right after a slash step.
int commonWalkStart(const QChar* a, int na, const QChar* b, int nb)
{
    const int n = std::min(na, nb);
    int p = 0;
    while (p < n && a[p] == b[p])
        ++p;
    for (int q = p - 1; q >= 1; --q) {
        if (a[q - 1] == kSlash && a[q] != kSlash)
            return q;
    }
    return 0;
}

// Prefixes under which removable and network volumes are mounted. "/Volumes"
// keeps paths from stores written on other systems readable.
QStringList volumeMountPrefixes()
{
    QStringList prefixes;
    const QString user = QString::fromLocal8Bit(qgetenv("USER"));
    if (!user.isEmpty()) {
        prefixes << QStringLiteral("/run/media/") + user << QStringLiteral("/media/") + user;
    }
    prefixes << QStringLiteral("/Volumes") << QStringLiteral("/media") << QStringLiteral("/mnt");
    return prefixes;
}

QString stripVolumePrefix(const QString& path)
{
    for (const QString& prefix : volumeMountPrefixes()) {
        if (path.startsWith(prefix) && (path.size() == prefix.size() || path.at(prefix.size()) == kSlash))
            return path.mid(prefix.size());
    }
    return path;
}

QString withArrows(QString s)
{
    return s.replace(kSlash, QStringLiteral(" \u25B9 "));
}

} // namespace

int bf_pathicmp(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    const int na = a.size();
    const int nb = b.size();
    if (na == nb && a.constData() == b.constData())
        return 0;
    if (na == 0 || nb == 0) {
        if (na == 0 && nb == 0)
            return 0;
        return na == 0 ? -1 : 1;
    }
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    if (isDigit(pa[0]) != isDigit(pb[0]))
        return diff(pa[0], pb[0]);

    // Start behind the identical leading part; the walk then resumes with a
    // number step.
    int ia = commonWalkStart(pa, na, pb, nb);
    int ib = ia;
    bool resumeWithNumber = ia > 0;
    auto atEnd = [&] { return ia >= na || ib >= nb; };

    while (!atEnd()) {
        if (!resumeWithNumber) {
            // Text: the runs of characters that are neither digits nor '/',
            // compared as QString compares them. Both runs are walked together;
            // pairs outside ASCII that differ go to Qt with the rest of the runs.
            for (;;) {
                const bool ta = ia < na && isText(pa[ia]);
                const bool tb = ib < nb && isText(pb[ib]);
                if (!ta || !tb) {
                    if (ta != tb)
                        return ta ? 1 : -1; // the longer run sorts after
                    break;
                }
                ushort ca = pa[ia].unicode();
                ushort cb = pb[ib].unicode();
                if (ca != cb) {
                    if (ca >= 0x80 || cb >= 0x80) {
                        // Keep a surrogate pair whole for Qt's case folding.
                        const int back = (ia > 0 && pa[ia - 1].isHighSurrogate() && isText(pa[ia - 1])) ? 1 : 0;
                        const int sa = ia - back;
                        const int sb = ib - back;
                        const int r = QStringView(pa + sa, textRunEnd(pa, ia, na) - sa)
                                          .compare(QStringView(pb + sb, textRunEnd(pb, ib, nb) - sb), cs);
                        if (r != 0)
                            return r;
                        ia = textRunEnd(pa, ia, na);
                        ib = textRunEnd(pb, ib, nb);
                        break;
                    }
                    if (cs == Qt::CaseInsensitive) {
                        if (ca >= 'A' && ca <= 'Z')
                            ca += 'a' - 'A';
                        if (cb >= 'A' && cb <= 'Z')
                            cb += 'a' - 'A';
                    }
                    if (ca != cb)
                        return int(ca) - int(cb);
                }
                ++ia;
                ++ib;
            }
            if (atEnd())
                break;

            while (ia < na && ib < nb && pa[ia] == kSlash && pb[ib] == kSlash) {
                ++ia;
                ++ib;
            }
            if (atEnd())
                break;
        }
        resumeWithNumber = false;

        if (pa[ia] == kZero || pb[ib] == kZero) {
            // A leading zero: digit by digit, a digit before anything else.
            while (ia < na && ib < nb) {
                const bool da = isDigit(pa[ia]);
                const bool db = isDigit(pb[ib]);
                if (da && db) {
                    if (pa[ia] != pb[ib])
                        return diff(pa[ia], pb[ib]);
                    ++ia;
                    ++ib;
                } else if (da) {
                    return -1;
                } else if (db) {
                    return 1;
                } else {
                    break;
                }
            }
        } else {
            // By value: the longer run is the larger number, else the first
            // differing digit decides.
            int firstDifference = 0;
            bool passedDigits = false;
            for (;;) {
                const bool da = ia < na && isDigit(pa[ia]);
                const bool db = ib < nb && isDigit(pb[ib]);
                if (da && db) {
                    if (firstDifference == 0)
                        firstDifference = diff(pa[ia], pb[ib]);
                    passedDigits = true;
                    ++ia;
                    ++ib;
                } else if (!da && !db) {
                    if (firstDifference != 0)
                        return firstDifference;
                    break;
                } else {
                    // Both positions are inside their strings here when no
                    // digit pair has been passed (the loop checked above).
                    if (!passedDigits)
                        return diff(pa[ia], pb[ib]);
                    return da ? 1 : -1;
                }
            }
        }
    }

    if (ia >= na)
        return ib >= nb ? 0 : -1;
    return 1;
}

QStringList folderDisplayStandardFolders()
{
    QStringList folders;
    const QStandardPaths::StandardLocation kinds[] = {
        QStandardPaths::DesktopLocation, QStandardPaths::PicturesLocation, QStandardPaths::HomeLocation,
        QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation};
    for (QStandardPaths::StandardLocation kind : kinds) {
        for (const QString& location : QStandardPaths::standardLocations(kind))
            folders << QDir(location).absolutePath();
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QString& x, const QString& y) { return x.size() > y.size(); });
    return folders;
}

QString folderDisplayPath(const QString& path, bool arrows)
{
    static QStringList standardFolders;
    if (standardFolders.isEmpty())
        standardFolders = folderDisplayStandardFolders();
    return folderDisplayPath(path, arrows, standardFolders);
}

QString folderDisplayPath(const QString& path, bool arrows, const QStringList& standardFolders)
{
    for (const QString& folder : standardFolders) {
        if (folder.isEmpty() || !path.startsWith(folder, Qt::CaseInsensitive))
            continue;
        const QString name = folder.mid(folder.lastIndexOf(kSlash) + 1);
        QString result = path;
        result.replace(folder, name, Qt::CaseInsensitive);
        return arrows ? withArrows(result) : result;
    }
    QString result = stripVolumePrefix(path);
    if (arrows) {
        if (result.startsWith(kSlash))
            result.remove(0, 1);
        result = withArrows(result);
    }
    return result;
}

QString toNfc(const QString& s)
{
    return s.normalized(QString::NormalizationForm_C);
}

QStringList splitSearchWords(const QString& text)
{
    QStringList words;
    const QString lower = text.toLower();
    int start = -1;
    for (int i = 0; i <= lower.size(); ++i) {
        const bool separator = i == lower.size() || lower.at(i).isSpace() || lower.at(i) == QLatin1Char('#')
            || lower.at(i) == QLatin1Char('*');
        if (separator) {
            if (start >= 0)
                words.append(lower.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return words;
}
