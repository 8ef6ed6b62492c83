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
    if (name.toUtf8().size() <= maxBytes)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.toUtf8().size() > maxBytes / 2)
        extension.clear();
    QString stem = dot > 0 && !extension.isEmpty() ? name.left(dot) : name;
    const int room = maxBytes - extension.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        // Never leave half of a surrogate pair behind.
        if (!stem.isEmpty() && stem.at(stem.size() - 1).isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

bool isDirectlyInside(const QString& path, const QString& folder)
{
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString cleanFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QFileInfo(cleanPath).absolutePath() == cleanFolder && cleanPath != cleanFolder;
}

} // namespace SafeFileName
