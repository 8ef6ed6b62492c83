/*
 * Cuts folders, file names and virtual paths into search words, each by its own rule. Words of a
 * folder or a file name keep their case and may repeat; only the levels of virtual paths are
 * lowered and rid of repeats.
 */
#include "DBSearchTokenizer.h"

#include <QRegularExpression>
#include <QSet>

namespace {

QStringList folderWords(const QString& folder)
{
    static const QRegularExpression separators(QStringLiteral("[\\s/]"));
    return folder.split(separators, Qt::SkipEmptyParts);
}

QStringList fileNameWords(const QString& fileName)
{
    static const QRegularExpression separators(QStringLiteral("[\\s_.-]"));
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    // "IMG_01.jpg" gives "IMG_01.jpg", "IMG", "01", "jpg" and ".jpg". A name without a dot, such
    // as "notes", comes twice: whole and as its own base.
    QStringList words { fileName };
    words += base.split(separators, Qt::SkipEmptyParts);
    if (!extension.isEmpty())
        words << extension << QLatin1Char('.') + extension;
    return words;
}

} // namespace

QStringList DBSearchTokenizer::tokenize(MediaItemPropertyID property, const QString& text)
{
    switch (property) {
    case MPR_Path:
        return folderWords(text);
    case MPR_FileName:
        return fileNameWords(text);
    default:
        return QStringList();
    }
}

QStringList DBSearchTokenizer::tokenize(const VirtualPaths& paths)
{
    QStringList words;
    QSet<QString> seen;
    for (const VirtualPath& path : paths.toSet()) {
        for (const QString& fragment : path.fragments()) {
            // Lowered before the check, so "Rome" and "rome" count as one level.
            const QString word = fragment.toLower();
            if (!seen.contains(word)) {
                seen.insert(word);
                words << word;
            }
        }
    }
    return words;
}
