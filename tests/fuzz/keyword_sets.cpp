// Keyword sets from outside: the keyword-set file ("KeywordManager.json", read
// at start and possibly edited by hand), an imported ".keywordSet" and an
// imported outline text. Whatever each parser keeps is written back in its
// own form and must read again as the same keywords.
#include "FuzzSupport.h"
#include "KeywordSetFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    QString error;

    QList<KeywordSetFile::Set> sets;
    QStringList log;
    if (KeywordSetFile::parseSetsDocument(bytes, &sets, &log, &error)) {
        QList<KeywordSetFile::Set> again;
        if (!KeywordSetFile::parseSetsDocument(KeywordSetFile::setsDocument(sets), &again, &log, &error)
            || again.size() != sets.size())
            std::abort();
        for (int i = 0; i < sets.size(); ++i) {
            if (again.at(i).name != sets.at(i).name || again.at(i).keywords != sets.at(i).keywords)
                std::abort();
        }
    }

    KeywordSetFile::Set set;
    if (KeywordSetFile::parseKeywordSetJson(bytes, &set, &error)) {
        KeywordSetFile::Set again;
        if (!KeywordSetFile::parseKeywordSetJson(KeywordSetFile::keywordsAsJson(set.name, set.keywords), &again, &error)
            || again.keywords != set.keywords)
            std::abort();
    }

    VirtualPathList keywords;
    if (KeywordSetFile::parseKeywordSetText(QString::fromUtf8(bytes).split(QLatin1Char('\n')), &keywords, &error)) {
        // The outline of what was kept reads back as the same set of keywords
        // (every line, also one that only leads to deeper ones, is a keyword).
        const QString text = QString::fromUtf8(KeywordSetFile::keywordsAsText(keywords));
        VirtualPathList again;
        QStringList lines = text.split(QLatin1Char('\n'));
        lines.removeLast();
        if (!KeywordSetFile::parseKeywordSetText(lines, &again, &error)
            || VirtualPathSet(again.cbegin(), again.cend()) != VirtualPathSet(keywords.cbegin(), keywords.cend()))
            std::abort();
    }
    return 0;
}
