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

// The words, criteria and keyword filter of a search narrow the edits of its
// scope (none: the whole catalog). An empty answer ends the search early.
QSet<QUuid> criteriaEdits(const MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>& db,
                          const MediaItemsRequest& request, std::optional<QSet<QUuid>> result, bool* ok)
{
    const SearchTextParser& parse = request->searchText;
    QHash<MediaItemPropertyID, SearchValue> properties = parse.properties();
    properties.remove(MPR_Path);
    auto narrow = [&](const QSet<QUuid>& ids) {
        if (result)
            result->intersect(ids);
        else
            result = ids;
        return *ok && !result->isEmpty();
    };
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
            && !narrow(loader.searchFts(db, PoolLoaderStatements::fullTextEdits(), match.join(QLatin1Char(' ')), ok)))
            return {};
    }
    if (!properties.isEmpty() && !request.isCancelled()) {
        SearchCriteria criteria;
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            criteria.append({ it.key(), it.value() });
        for (const SearchCriteria& family : { MediaItemsPoolLoader::takeMediaAttributeSearchValues(criteria),
                                              MediaItemsPoolLoader::takeEditAttributeSearchValues(criteria) }) {
            if (!family.isEmpty() && !narrow(loader.searchAttributes(db, family, true, ok)))
                return {};
        }
    }
    const VirtualPathSet& filter = request->searchVirtualPaths.first;
    if (!filter.isEmpty() && !request.isCancelled()) {
        if (!narrow(loader.searchVirtualPaths(db, filter, MediaItemsPoolLoader::MatchAll, ok)))
            return {};
    }
    if (!*ok || request.isCancelled())
        return {};
    return result ? *result : loader.searchAll(db, PoolLoaderStatements::allEdits(), ok);
}

SearchValue pathWordsOf(const MediaItemsRequest& request)
{
    SearchValue pathWords = everyPathWord(request->searchText.properties().value(MPR_Path));
    if (!pathWords.isNull() && pathWords->isEmpty())
        return SearchValue();
    return pathWords;
}

QString editsOfFolders(const QSet<qint64>& folders)
{
    return PoolLoaderStatements::editsOfFolders().arg(joined(folders));
}

// Narrows a search to the edits of the folders that hold its path words,
// when it has any; false when the search ends here (a failed read, or no
// folder holds them).
bool pathWordsScope(const MediaItemsPoolLoader& loader, const std::shared_ptr<DBThread>& db,
                    const MediaItemsRequest& request, bool* ok, std::optional<QSet<QUuid>>* scope)
{
    const SearchValue pathWords = pathWordsOf(request);
    if (pathWords.isNull())
        return true;
    QSet<qint64> folders;
    if (!folderRows(db, PoolLoaderStatements::allFolders(), QString(), pathWords, &folders)) {
        *ok = false;
        return false;
    }
    if (folders.isEmpty())
        return false;
    *scope = loader.searchAll(db, editsOfFolders(folders), ok);
    return *ok && !(*scope)->isEmpty();
}

} // namespace

// A folder scope: the folder (with recursive, the folders below it too)
// whose path holds the path words.
QSet<QUuid> MediaItemsPoolLoader::folderSearchEdits(const std::shared_ptr<DBThread>& db,
                                                    const MediaItemsRequest& request, bool* ok) const
{
    QSet<qint64> folders;
    const QString statement = request->recursive ? PoolLoaderStatements::foldersUnder()
                                                 : PoolLoaderStatements::folderByPath();
    if (!folderRows(db, statement, request->virtualPath.toFolder(), pathWordsOf(request), &folders)) {
        *ok = false;
        return {};
    }
    if (folders.isEmpty())
        return {};
    const QSet<QUuid> scope = searchAll(db, editsOfFolders(folders), ok);
    if (!*ok || scope.isEmpty())
        return {};
    return criteriaEdits(*this, db, request, scope, ok);
}

// A smart collection's scope is the whole catalog, narrowed to the folders
// of the path words when there are any.
QSet<QUuid> MediaItemsPoolLoader::catalogSearchEdits(const std::shared_ptr<DBThread>& db,
                                                     const MediaItemsRequest& request, bool* ok) const
{
    std::optional<QSet<QUuid>> scope;
    if (!pathWordsScope(*this, db, request, ok, &scope))
        return {};
    return criteriaEdits(*this, db, request, scope, ok);
}

// A keyword path or collection (with recursive, those below it too); path
// words narrow it to the folders that hold them, looked up first.
QSet<QUuid> MediaItemsPoolLoader::virtualPathSearchEdits(const std::shared_ptr<DBThread>& db,
                                                         const MediaItemsRequest& request, bool* ok) const
{
    std::optional<QSet<QUuid>> scope;
    if (!pathWordsScope(*this, db, request, ok, &scope))
        return {};
    const VirtualPath& path = request->virtualPath;
    QSet<qint64> paths;
    if (!readVirtualPathRows(db, path, request->recursive, [&](const QString&, qint64 id) { paths.insert(id); })) {
        *ok = false;
        return {};
    }
    if (paths.isEmpty())
        return {};
    const QSet<QUuid> filed = searchAll(db, PoolLoaderStatements::editsOfVirtualPaths().arg(joined(paths)), ok);
    if (!*ok)
        return {};
    if (scope)
        scope->intersect(filed);
    else
        scope = filed;
    if (scope->isEmpty())
        return {};
    return criteriaEdits(*this, db, request, scope, ok);
}

QSet<QUuid> MediaItemsPoolLoader::searchRequestEdits(const std::shared_ptr<DBThread>& db,
                                                     const MediaItemsRequest& request, bool* ok) const
{
    const VirtualPath& scope = request->virtualPath;
    if (scope.schemeType() == VirtualPath::FolderScheme)
        return folderSearchEdits(db, request, ok);
    if (scope.isValid() && scope.data().kind() == VirtualPath::Data::QueryData)
        return catalogSearchEdits(db, request, ok);
    return virtualPathSearchEdits(db, request, ok);
}

// A request with neither a search text nor a keyword filter asks nothing
// and gets no answer; the pool never queues one. A keyword filter alone is
// searched: the browser's keyword filter sends one, and its client waits for
// the answer.
bool MediaItemsPoolLoader::processSearchRequest(const MediaItemsRequest& request)
{
    const bool asks = !request->searchText.text().isNull() || !request->searchVirtualPaths.first.isEmpty();
    if (!asks || request.isCancelled())
        return true;
    const VirtualPath& scope = request->virtualPath;
    if (scope.schemeType() == VirtualPath::FolderScheme)
        return processSearchFolderRequest(request);
    if (scope.isValid() && scope.data().kind() == VirtualPath::Data::QueryData)
        return processSearchAllRequest(request);
    return processSearchVirtualPathRequest(request);
}

bool MediaItemsPoolLoader::processSearchFolderRequest(const MediaItemsRequest& request)
{
    return runSearch(request, &MediaItemsPoolLoader::folderSearchEdits);
}

bool MediaItemsPoolLoader::processSearchAllRequest(const MediaItemsRequest& request)
{
    return runSearch(request, &MediaItemsPoolLoader::catalogSearchEdits);
}

bool MediaItemsPoolLoader::processSearchVirtualPathRequest(const MediaItemsRequest& request)
{
    return runSearch(request, &MediaItemsPoolLoader::virtualPathSearchEdits);
}

// A search whose request was cancelled (a newer one replaced it) reports
// nothing, even when it was already running; any statement that fails
// makes the report a failure.
bool MediaItemsPoolLoader::runSearch(const MediaItemsRequest& request,
                                     QSet<QUuid> (MediaItemsPoolLoader::*edits)(const std::shared_ptr<DBThread>&,
                                                                                const MediaItemsRequest&, bool*) const)
{
    auto db = m_thread.lock();
    if (!db) {
        LogToConsole(QStringLiteral("MediaItemsPoolLoader: a search cannot run, the catalog has closed."));
        emit searchMediaItemsFinished(request, {}, false);
        return false;
    }
    const QString scope = request->virtualPath.toString();
    const QString recursive = request->recursive ? QStringLiteral("Yes") : QStringLiteral("No");
    db->setStatusLine(QStringLiteral("Searching media items in: %1 recursively: %2").arg(scope, recursive));
    bool ok = true;
    const QSet<QUuid> ids = (this->*edits)(db, request, &ok);
    db->setStatusLine(QStringLiteral("Media items in: %1 recursively: %2 searched.").arg(scope, recursive));
    if (request.isCancelled())
        return ok;
    if (!ok)
        LogToConsole(QStringLiteral("MediaItemsPoolLoader: the search in %1 failed.").arg(scope));
    emit searchMediaItemsFinished(request, ok ? ids : QSet<QUuid>(), ok);
    return ok;
}
