#pragma once

#include "VirtualPath.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The lasting forms of keyword sets: the keyword-set file ("sets", each with
// a "name" and its "keywords" as arrays of levels), its dated backups, and the
// two exchange forms, one set as JSON (".keywordSet") and keywords as a
// tab-indented outline (".txt"). Parsing refuses levels that would not
// survive a round trip (control characters, more than MaximumLevelLength
// characters) with a clear message.
class KeywordSetFile
{
public:
    struct Set
    {
        QString name;
        VirtualPathList keywords;
    };

    static constexpr int MaximumLevelLength = 255;
    static constexpr int MaximumLevels = 64;

    // Why a keyword's levels cannot be kept; empty when they can.
    static QString levelsProblem(const QStringList& levels);

    // The exchange forms.
    static QByteArray keywordsAsJson(const QString& name, const VirtualPathList& keywords);
    static QByteArray keywordsAsText(const VirtualPathList& keywords);
    // One set from JSON; false with *error set when the data is no such set
    // or holds a keyword that cannot be kept (nothing is taken then).
    static bool parseKeywordSetJson(const QByteArray& data, Set* set, QString* error);
    // An outline: a line indented by k tabs is a child of the last line
    // indented by k - 1; a line deeper than that allows is a top keyword.
    static bool parseKeywordSetText(const QStringList& lines, VirtualPathList* keywords, QString* error);

    // The keyword-set file's content from sets in order; sets without a name
    // are left out.
    static QByteArray setsDocument(const QList<Set>& sets);
    // The sets of a keyword-set file's content: duplicates (exact names),
    // unnamed sets and keywords that cannot be kept are left out, each with a
    // line in *log. False with *error when the content is not such a file.
    static bool parseSetsDocument(const QByteArray& data, QList<Set>* sets, QStringList* log, QString* error);

    // The file in a folder: "<name>.json".
    static QString filePath(const QString& folder, const QString& name);

    // Reads the file. A file that cannot be read or parsed is moved aside to
    // "<file>.damaged-<time>" (never overwritten later) and reported in
    // *error; a missing file gives true and no sets.
    static bool read(const QString& path, QList<Set>* sets, QStringList* log, QString* error);
    // Writes the file atomically. With backups on, the previous file is first
    // copied to "<file>.yyyy_MM_dd_HH_mm_ss.bak" and backups of this file
    // older than three days are removed.
    static bool write(const QString& path, const QList<Set>& sets, bool backups, QStringList* log, QString* error);
};
