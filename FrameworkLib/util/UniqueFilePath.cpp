/*
 * Tries candidate names one after another against both the disk and the names already handed out,
 * so several targets can be chosen before their files are created.
 */
#include "UniqueFilePath.h"

#include <QFileInfo>
#include <QRegularExpression>

QString uniqueFilePath(const QString& path, QSet<QString>& takenPaths)
{
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone is noticed only by isSymLink().
    if (!info.exists() && !info.isSymLink())
        return path;
    QString base = info.completeBaseName();
    int n = 0;
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\((\\d+)\\)$"));
    const QRegularExpressionMatch match = numbered.match(base);
    if (match.hasMatch()) {
        base = match.captured(1);
        // "a (3).jpg" goes on with "a (4).jpg".
        n = match.captured(2).toInt() + 1;
    }
    const QString suffix = info.suffix();
    const QString folder = info.path();
    // Only the last suffix is split off: "a.tar.gz" becomes "a.tar (1).gz".
    for (;; ++n) {
        QString name = base;
        if (n > 0)
            name += QStringLiteral(" (%1)").arg(n);
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        const QString candidate = folder + QLatin1Char('/') + name;
        const QFileInfo candidateInfo(candidate);
        if (takenPaths.contains(candidate) || candidateInfo.exists() || candidateInfo.isSymLink())
            continue;
        takenPaths.insert(candidate);
        return candidate;
    }
}
