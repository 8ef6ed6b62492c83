/*
 * Moves keyword sets between files and the keyword manager. An import checks that the file opens,
 * then its size, then picks the parser by extension, and passes the content to the manager, which
 * does the parsing. An export is done in steps by the caller: a file name, a body from the
 * manager, then the write. Failures come back as an empty name or false together with a translated
 * message.
 */
#include "KeywordSetFiles.h"

#include "CheckedSaveFile.h"
#include "KeywordManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The class is no QObject, so the texts are looked up in the translation context named here;
// changing that name would lose their translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("KeywordsExtendedWidget", text);
}

} // namespace

// The error pointer is written on each failing path without a null test, so it must be valid.
// Success leaves it untouched.
QString KeywordSetFiles::importFile(KeywordManager& keywords, const QString& path, QString* error)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("Could not read file '%1'").arg(path);
        return QString();
    }
    // Checked before anything is read into memory. A file of exactly 4194304 bytes still passes.
    if (file.size() > MostBytes) {
        *error = tr("'%1' is too large for a keyword set").arg(info.fileName());
        return QString();
    }
    QString reason;
    if (info.suffix() == QLatin1String("keywordSet")) {
        const QString name = keywords.importKeywordSetJson(file.readAll(), &reason);
        if (name.isEmpty())
            *error = reason.isEmpty() ? tr("Failed to import Keyword Set") : reason;
        return name;
    }
    // Unlike the other extension, this one is matched in any case, so "Trip.TXT" is taken.
    if (info.suffix().toLower() != QLatin1String("txt")) {
        *error = tr("Failed to import Keyword Set");
        return QString();
    }
    // baseName stops at the first dot: "trip.old.txt" gives the set "trip", and a file called just
    // ".txt" gives an empty name and is refused.
    const QString name = acceptableSetName(info.baseName());
    if (name.isEmpty()) {
        *error = tr("Failed to import Keyword Set");
        return QString();
    }
    QStringList lines;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd())
        lines << stream.readLine();
    if (!keywords.importKeywordSetText(name, lines, &reason)) {
        *error = reason.isEmpty() ? tr("Failed to import Keyword Set") : reason;
        return QString();
    }
    return name;
}

QString KeywordSetFiles::exportFileName(const QString& name, bool asText)
{
    // For example, "a/b:c" exported as text becomes "a-b-c.txt".
    QString file = name;
    for (QChar c : { QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('?'),
                     QLatin1Char('"'), QLatin1Char('<') })
        file.replace(c, QLatin1Char('-'));
    // A name of dots alone would name no file of its own.
    if (file.trimmed().isEmpty() || file == QLatin1String(".") || file == QLatin1String(".."))
        file = tr("Keywords");
    return file + (asText ? QStringLiteral(".txt") : QStringLiteral(".keywordSet"));
}

// setName matters only for the Set source; the other two ignore it.
QByteArray KeywordSetFiles::exportBody(const KeywordManager& keywords, Source source, const QString& setName,
                                       bool asText)
{
    switch (source) {
    case Recent:
        return keywords.exportRecentKeywords(asText);
    case All:
        return keywords.exportAllKeywords(asText);
    case Set:
        break;
    }
    return keywords.exportKeywordSet(setName, asText);
}

bool KeywordSetFiles::writeFile(const QString& path, const QByteArray& body, QString* error)
{
    CheckedSaveFile file(path);
    file.setChosenByUser();
    // The tests run in order and stop at the first failure, so commit is reached only after the
    // full body was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        *error = tr("Could not write to file '%1'").arg(path);
        return false;
    }
    return true;
}

QString KeywordSetFiles::acceptableSetName(const QString& typed)
{
    // Spaces inside the name are kept. A blank entry gives an empty string, which callers take as
    // a refusal.
    return typed.trimmed();
}
