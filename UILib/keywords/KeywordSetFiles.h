#pragma once

#include <QByteArray>
#include <QString>

class KeywordManager;

// Keyword sets in files: a ".keywordSet" (the manager's JSON form, its
// extension matched exactly) or a ".txt" (one keyword per line, levels
// indented by tabs; the set is named after the file). Files above a few
// MiB are refused unread, and an export replaces its file only once the
// whole body is written.
class KeywordSetFiles
{
public:
    static constexpr qint64 MostBytes = 4 * 1024 * 1024;
    // The kinds of list a set menu exports (the set view's row kinds).
    enum Source { Recent = 1, All = 2, Set = 3 };

    // The imported set's name, or an empty text with *error telling why.
    static QString importFile(KeywordManager& keywords, const QString& path, QString* error);
    // name with \ / : * ? " < made "-", and the kind's extension.
    static QString exportFileName(const QString& name, bool asText);
    static QByteArray exportBody(const KeywordManager& keywords, Source source, const QString& setName, bool asText);
    static bool writeFile(const QString& path, const QByteArray& body, QString* error);
    // A name a new set may take: not blank once trimmed.
    static QString acceptableSetName(const QString& typed);
};
