// Searches from the search field: the edits of a scope (a folder, keyword
// path or collection, or the whole catalog for a smart collection) that
// hold the words, meet the criteria and are filed under the filter's paths.
#include "MediaItemsPoolLoader.h"

#include "DBThread.h"
#include "DBUtil.h"
#include "LogToConsole.h"
#include "PoolLoaderStatements.h"
#include "SVDPaths.h"
#include "SVDStringSet.h"
#include "StringUtils.h"

#include <QSqlRecord>

#include <optional>

namespace {

// Folder rows of a statement, by id; with a criterion, only the folders whose
// path meets it.
bool folderRows(const std::shared_ptr<DBThread>& db, const QString& statement, const QString& path,
                const SearchValue& criterion, QSet<qint64>* ids)
{
    return DBThread::execQuery(
        db.get(), db->statementCache(), statement,
        [&](QSqlQuery& query) {
            if (!path.isNull())
                query.bindValue(QStringLiteral(":path"), path);
        },
        [&](const QSqlRecord& row) {
            if (row.count() == 2 && (criterion.isNull() || criterion->matches(QVariant(row.value(1).toString()))))
                ids->insert(row.value(0).toLongLong());
        });
}

QString joined(const QSet<qint64>& ids)
{
    QStringList texts;
    for (const qint64 id : ids)
        texts.append(QString::number(id));
    return texts.join(QLatin1Char(','));
}

// The path words of a search narrow it: a folder must hold every one of
// them, whatever their case, not just one.
SearchValue everyPathWord(const SearchValue& words)
{
    if (words.isNull() || words->type() != SearchValueType::StringSet)
        return words;
    const auto& set = static_cast<const SVDStringSet&>(*words.data());
    return SearchValue(std::make_unique<SVDPaths>(set.strings, SetMatchMode::All, StringMatchMode::Contains));
}

} // namespace

QSet<QUuid> MediaItemsPoolLoader::searchRequestEdits(const std::shared_ptr<DBThread>& db,
                                                     const MediaItemsRequest& request, bool* ok) const
{
    const SearchTextParser& parse = request.searchText;
    QHash<MediaItemPropertyID, SearchValue> properties = parse.properties();
    SearchValue pathWords = everyPathWord(properties.take(MPR_Path));
    if (!pathWords.isNull() && pathWords->isEmpty())
        pathWords = SearchValue();

    // The scope's edits; none for the whole catalog.
    std::optional<QSet<QUuid>> result;
    auto narrow = [&](const QSet<QUuid>& ids) {
        if (result)
            result->intersect(ids);
        else
            result = ids;
        return *ok && !result->isEmpty();
    };
    auto editsOfFolders = [&](const QSet<qint64>& folders) {
        return searchAll(db, PoolLoaderStatements::editsOfFolders().arg(joined(folders)), ok);
    };

    const VirtualPath& scope = request.path;
    if (scope.schemeType() == VirtualPath::FolderScheme) {
        QSet<qint64> folders;
        const QString statement = request.recursive ? PoolLoaderStatements::foldersUnder()
                                                    : PoolLoaderStatements::folderByPath();
        if (!folderRows(db, statement, scope.toFolder(), pathWords, &folders)) {
            *ok = false;
            return {};
        }
        if (folders.isEmpty() || !narrow(editsOfFolders(folders)))
            return {};
    } else {
        if (!pathWords.isNull()) {
            QSet<qint64> folders;
            if (!folderRows(db, PoolLoaderStatements::allFolders(), QString(), pathWords, &folders)) {
                *ok = false;
                return {};
            }
            if (folders.isEmpty() || !narrow(editsOfFolders(folders)))
                return {};
        }
        const bool smartCollection = scope.isValid() && scope.data().kind() == VirtualPath::Data::QueryData;
        if (!smartCollection) {
            QSet<qint64> paths;
            const QString statement = request.recursive ? PoolLoaderStatements::virtualPathsUnder()
                                                        : PoolLoaderStatements::virtualPathByText();
            const QString bound = request.recursive ? PoolLoaderStatements::likePrefixPattern(scope.toString())
                                                    : scope.toString();
            if (!db->secondaryStatementCache()
                || !DBThread::execQuery(
                    db.get(), db->secondaryStatementCache(), statement,
                    [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":virtualpath"), bound); },
                    [&](const QSqlRecord& row) {
                        if (row.count() == 2)
                            paths.insert(row.value(0).toLongLong());
                    })) {
                *ok = false;
                return {};
            }
            if (paths.isEmpty()
                || !narrow(searchAll(db, PoolLoaderStatements::editsOfVirtualPaths().arg(joined(paths)), ok)))
                return {};
        }
    }

    const bool words = !parse.tokens().isEmpty() || !parse.exactTokens().isEmpty();
    if (words && !request.isCancelled()) {
        // A phrase of no words (two quotes) asks for nothing.
        QStringList match;
        if (!parse.tokens().isEmpty())
            match.append(DBUtil::ftsSearchString(parse.tokens(), 0));
        // The search table matches whole words one by one: a quoted phrase
        // asks for each of its words whole.
        QStringList exactWords;
        for (const QString& phrase : parse.exactTokens())
            exactWords += splitSearchWords(phrase);
        if (!exactWords.isEmpty())
            match.append(DBUtil::ftsSearchString(exactWords, 1));
        if (!match.isEmpty()
            && !narrow(searchFts(db, PoolLoaderStatements::fullTextEdits(), match.join(QLatin1Char(' ')), ok)))
            return {};
    }
    if (!properties.isEmpty() && !request.isCancelled()) {
        SearchCriteria criteria;
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            criteria.append({ it.key(), it.value() });
        for (const SearchCriteria& family : { takeMediaAttributeSearchValues(criteria), takeEditAttributeSearchValues(criteria) }) {
            if (!family.isEmpty() && !narrow(searchAttributes(db, family, true, ok)))
                return {};
        }
    }
    if (!request.searchVirtualPaths.isEmpty() && !request.isCancelled()) {
        if (!narrow(searchVirtualPaths(db, request.searchVirtualPaths, MatchAll, ok)))
            return {};
    }
    if (!*ok || request.isCancelled())
        return {};
    return result ? *result : searchAll(db, PoolLoaderStatements::allEdits(), ok);
}

// A search whose request was cancelled (a newer one replaced it) reports
// nothing, even when it was already running; any statement that fails
// makes the report a failure.
bool MediaItemsPoolLoader::search(MediaItemsRequest& request)
{
    const bool asks = !request.searchText.text().isNull() || !request.searchVirtualPaths.isEmpty();
    if (!asks || request.isCancelled())
        return true;
    auto db = m_thread.lock();
    if (!db) {
        LogToConsole(QStringLiteral("MediaItemsPoolLoader: a search cannot run, the catalog has closed."));
        emit searchMediaItemsFinished(request, {}, false);
        return false;
    }
    const QString scope = request.path.toString();
    const QString recursive = request.recursive ? QStringLiteral("Yes") : QStringLiteral("No");
    db->setStatusLine(QStringLiteral("Searching media items in: %1 recursively: %2").arg(scope, recursive));
    bool ok = true;
    const QSet<QUuid> ids = searchRequestEdits(db, request, &ok);
    db->setStatusLine(QStringLiteral("Media items in: %1 recursively: %2 searched.").arg(scope, recursive));
    if (request.isCancelled())
        return ok;
    if (!ok)
        LogToConsole(QStringLiteral("MediaItemsPoolLoader: the search in %1 failed.").arg(request.path.toString()));
    emit searchMediaItemsFinished(request, ok ? ids : QSet<QUuid>(), ok);
    return ok;
}
