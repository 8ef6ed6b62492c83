#include "SafeFileName.h"

#include <QDir>
#include <QFileInfo>

namespace SafeFileName {

namespace {

bool isUnsafeCharacter(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (isUnsafeCharacter(c))
            return false;
    }
    return name.toUtf8().size() <= kMaxNameBytes;
}

QString plainName(const QString& name)
{
    QString result = name;
    for (QChar& c : result) {
        if (isUnsafeCharacter(c))
            c = QLatin1Char('_');
    }
    // Trailing dots and blanks vanish on many file systems and make "a." and
    // "a" the same name; "." and ".." end up empty here.
    while (!result.isEmpty() && (result.endsWith(QLatin1Char('.')) || result.endsWith(QLatin1Char(' '))))
        result.chop(1);
    if (result.isEmpty())
        return QStringLiteral("_");
    if (result.startsWith(QLatin1Char('.')))
        result[0] = QLatin1Char('_');
    return result;
}

QString capped(const QString& name, int maxBytes)
{
    if (name.size() * 3 <= maxBytes || name.toUtf8().size() <= maxBytes)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.toUtf8().size() > maxBytes / 2)
        extension.clear();
    const int stemEnd = dot > 0 && !extension.isEmpty() ? dot : name.size();
    // One walk over the stem, counting what each character takes in UTF-8:
    // a name of millions of characters is cut as fast as a short one.
    const int room = maxBytes - extension.toUtf8().size();
    int bytes = 0;
    int kept = 0;
    while (kept < stemEnd) {
        const QChar c = name.at(kept);
        const bool pair = c.isHighSurrogate() && kept + 1 < stemEnd && name.at(kept + 1).isLowSurrogate();
        // A lone surrogate is written as the replacement character.
        const int size = pair ? 4 : c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        if (bytes + size > room)
            break;
        bytes += size;
        kept += pair ? 2 : 1;
    }
    return name.left(kept) + extension;
}

bool isDirectlyInside(const QString& path, const QString& folder)
{
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString cleanFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QFileInfo(cleanPath).absolutePath() == cleanFolder && cleanPath != cleanFolder;
}

} // namespace SafeFileName
