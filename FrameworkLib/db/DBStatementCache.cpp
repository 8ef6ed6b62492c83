/*
 * Lends out prepared statements and takes them back, so that a repeated text need not be prepared
 * again. Two stores work side by side on one connection: Qt queries, found by their normalised
 * text, and direct statements, found by the address of their text's buffer or else by the exact
 * text. A lent statement leaves its free list, so nested users of one text each get their own.
 * Stamps from one clock tell trimming which texts to drop first.
 */
#include "DBStatementCache.h"

#include "CatalogDamage.h"
#include "CatalogErrorLog.h"
#include "DBDirectStatement.h"
#include "DBUtil.h"

#include <QSqlError>

#include <algorithm>
#include <unordered_set>

namespace {
// Limits the memo of keyOf(): the 257th distinct text empties it first. Only the memo goes; the
// statements stay under their keys, which are worked out again.
const int kKnownTexts = 256;
// Trimming frees a quarter of the kept statements at once, so that texts
// made for one use do not trim on every release.
const int kKeptAfterTrim = DBStatementCache::kKeptStatements * 3 / 4;
} // namespace

DBStatementCache::DBStatementCache()
    : d(new Data)
{
}

DBStatementCache::DBStatementCache(const QSqlDatabase& database)
    : d(new Data)
{
    d->database = database;
}

bool DBStatementCache::isOpen() const
{
    return d->database.isValid() && d->database.isOpen();
}

QSqlQuery DBStatementCache::prepare(const QString& sql, bool* ok)
{
    if (ok)
        *ok = false;
    if (!isOpen())
        return QSqlQuery(QSqlDatabase());
    const QString key = keyOf(sql);
    auto found = d->cache.find(key);
    if (found != d->cache.end() && !found->queries.isEmpty()) {
        if (ok)
            *ok = true;
        found->lastUse = ++d->clock;
        --d->freeQueries;
        return found->queries.takeFirst();
    }
    QSqlQuery query(d->database);
    query.setForwardOnly(true);
    const bool prepared = query.prepare(sql);
    if (ok)
        *ok = prepared;
    // Preparing reads the schema, which may lie on a damaged page.
    if (!prepared)
        CatalogDamage::reportIfDamage(DBUtil::filePath(d->database), query.lastError());
    return query;
}

void DBStatementCache::release(QSqlQuery& query)
{
    if (!isOpen())
        return;
    // Resets the statement: one left half read would keep its read lock on the database while it
    // lies in the cache.
    query.finish();
    FreeQueries& free = d->cache[keyOf(query.lastQuery())];
    free.queries.append(query);
    free.lastUse = ++d->clock;
    // With 256 free, the next release makes 257 and trims to 192 or fewer. The text just released
    // has the newest stamp, so it would go last.
    if (++d->freeQueries > kKeptStatements)
        trimQueries();
}

void DBStatementCache::trimQueries()
{
    std::vector<std::pair<quint64, QString>> byUse;
    byUse.reserve(d->cache.size());
    for (auto it = d->cache.cbegin(); it != d->cache.cend(); ++it)
        byUse.emplace_back(it->lastUse, it.key());
    std::sort(byUse.begin(), byUse.end());
    for (const auto& text : byUse) {
        if (d->freeQueries <= kKeptAfterTrim)
            break;
        auto found = d->cache.find(text.second);
        // A text goes with all its free queries, so the count may end below the target: 193 with
        // an oldest text holding 5 ends at 188.
        d->freeQueries -= found->queries.size();
        d->cache.erase(found);
    }
}

QString DBStatementCache::keyOf(const QString& sql)
{
    // The same few texts come again for every statement of a long
    // transaction: each is trimmed and lowered once.
    auto known = d->keys.constFind(sql);
    if (known != d->keys.constEnd())
        return known.value();
    const QString key = sql.trimmed().toLower();
    // Texts made for one use (with ids written in) would pile up.
    if (d->keys.size() >= kKnownTexts)
        d->keys.clear();
    d->keys.insert(sql, key);
    return key;
}

// Defined here, where DBDirectStatement is a complete type: the header only declares it, and
// unique_ptr cannot delete an incomplete one.
DBStatementCache::Data::~Data() = default;

// Looks for the free list by buffer address, then by content, and makes an empty one if neither
// knows the text. Lists are allocated one by one, so the pointers in both hashes stay valid while
// freeLists grows.
DBStatementCache::FreeDirect* DBStatementCache::freeListOf(const QString& sql)
{
    if (FreeDirect* list = d->freeByBuffer.value(sql.constData()))
        return list;
    FreeDirect*& list = d->freeByText[sql];
    if (!list) {
        d->freeLists.push_back(std::make_unique<FreeDirect>());
        list = d->freeLists.back().get();
        list->text = sql;
    }
    return list;
}

DBDirectStatement* DBStatementCache::takeDirect(const QString& sql)
{
    if (!isOpen())
        return nullptr;
    FreeDirect* free = freeListOf(sql);
    free->lastUse = ++d->clock;
    if (!free->statements.isEmpty())
        return free->statements.takeLast();
    auto statement = std::make_unique<DBDirectStatement>(DBUtil::sqliteHandle(d->database), sql);
    if (!statement->isValid()) {
        const QSqlError error(QString(), statement->errorText(), QSqlError::StatementError,
                              QString::number(statement->errorCode()));
        CatalogErrorLog::statementFailed(d->database, error,
                                         QStringLiteral("Error preparing sql. SQL: %1  Error: %2").arg(sql, statement->errorText()));
        return nullptr;
    }
    d->freeByBuffer.insert(statement->sql().constData(), free);
    d->direct.push_back(std::move(statement));
    DBDirectStatement* const made = d->direct.back().get();
    // Counts lent statements too, but only free ones can be trimmed. The new one is in no free
    // list yet, so it outlives the trim.
    if (int(d->direct.size()) > kKeptStatements)
        trimDirect();
    return made;
}

void DBStatementCache::releaseDirect(DBDirectStatement* statement)
{
    if (!statement || !statement->isValid())
        return;
    statement->finish();
    // The statement holds its text's buffer: the key stays valid while it
    // lives.
    const void* buffer = statement->sql().constData();
    // A trim may have removed the key while the statement was lent out; the text then finds or
    // makes the list anew.
    FreeDirect* list = d->freeByBuffer.value(buffer);
    if (!list) {
        list = freeListOf(statement->sql());
        d->freeByBuffer.insert(buffer, list);
    }
    list->statements.append(statement);
}

QVector<DBDirectStatement*> DBStatementCache::takeDirectSet(const QStringList& texts)
{
    QVector<DBDirectStatement*> set;
    if (!isOpen())
        return set;
    // A statement keeps the buffer of its text: the same buffers are the
    // same texts.
    QVector<DBDirectStatement*>& kept = d->keptSet;
    // Compares addresses, not characters. An equal text in another buffer counts as different,
    // which only costs the longer way below.
    bool same = kept.size() == texts.size();
    for (int i = 0; same && i < kept.size(); ++i)
        same = kept.at(i)->sql().constData() == texts.at(i).constData();
    if (same && !kept.isEmpty()) {
        set.swap(kept);
        return set;
    }
    // Free for any text again: the set asked for may share some of its
    // texts, which would otherwise be prepared once more.
    for (DBDirectStatement* statement : qAsConst(kept))
        releaseDirect(statement);
    kept.clear();
    set.reserve(texts.size());
    for (const QString& text : texts) {
        // A text listed twice gets two statements, since the first is already out of its list.
        DBDirectStatement* statement = takeDirect(text);
        if (!statement) {
            for (DBDirectStatement* taken : qAsConst(set))
                releaseDirect(taken);
            return {};
        }
        set.append(statement);
    }
    return set;
}

void DBStatementCache::releaseDirectSet(QVector<DBDirectStatement*>& statements)
{
    if (statements.isEmpty())
        return;
    bool valid = isOpen();
    for (DBDirectStatement* statement : qAsConst(statements)) {
        valid = valid && statement && statement->isValid();
        if (statement && statement->isValid())
            statement->finish();
    }
    // One unusable statement breaks up the set: the valid ones return to their own lists, and
    // releaseDirect() passes over null and invalid ones.
    if (!valid) {
        for (DBDirectStatement* statement : qAsConst(statements))
            releaseDirect(statement);
        statements.clear();
        return;
    }
    // Only one set is kept. The former one goes back to the free lists, and keptSet is emptied
    // before the swap so that the caller's vector ends up empty.
    for (DBDirectStatement* statement : qAsConst(d->keptSet))
        releaseDirect(statement);
    d->keptSet.clear();
    d->keptSet.swap(statements);
}

// Frees the free statements of the longest unused texts until 192 are left, lent ones included in
// the count. With 257, of which 200 are lent, the 57 free ones go and 200 stay. Members of keptSet
// are in no free list and are passed over. The statements and lists to go are only collected at
// first, because the clean-up still reads their texts.
void DBStatementCache::trimDirect()
{
    std::vector<FreeDirect*> byUse;
    for (const auto& list : d->freeLists)
        byUse.push_back(list.get());
    std::sort(byUse.begin(), byUse.end(),
              [](const FreeDirect* a, const FreeDirect* b) { return a->lastUse < b->lastUse; });
    std::unordered_set<const DBDirectStatement*> freed;
    std::unordered_set<const FreeDirect*> emptied;
    const size_t keep = kKeptAfterTrim;
    for (FreeDirect* list : byUse) {
        if (d->direct.size() - freed.size() <= keep)
            break;
        while (!list->statements.isEmpty() && d->direct.size() - freed.size() > keep)
            freed.insert(list->statements.takeLast());
        if (list->statements.isEmpty())
            emptied.insert(list);
    }
    if (freed.empty())
        return;
    // A buffer whose statement is gone may come to hold another text: its
    // key goes, and so does every key of a list that goes. A list of a text
    // whose statement is lent out is made again when it comes back.
    std::unordered_set<const void*> freedBuffers;
    for (const DBDirectStatement* statement : freed)
        freedBuffers.insert(statement->sql().constData());
    for (auto it = d->freeByBuffer.begin(); it != d->freeByBuffer.end();) {
        if (freedBuffers.count(it.key()) || emptied.count(it.value()))
            it = d->freeByBuffer.erase(it);
        else
            ++it;
    }
    for (const FreeDirect* list : emptied)
        d->freeByText.remove(list->text);
    d->direct.erase(std::remove_if(d->direct.begin(), d->direct.end(),
                                   [&freed](const std::unique_ptr<DBDirectStatement>& statement) {
                                       return freed.count(statement.get()) > 0;
                                   }),
                    d->direct.end());
    d->freeLists.erase(std::remove_if(d->freeLists.begin(), d->freeLists.end(),
                                      [&emptied](const std::unique_ptr<FreeDirect>& list) {
                                          return emptied.count(list.get()) > 0;
                                      }),
                       d->freeLists.end());
}

// The statement objects stay in direct, so pointers that users still hold do not dangle. The free
// lists and the kept set are emptied, so none of these statements is lent out again.
void DBStatementCache::finalizeDirect()
{
    for (const auto& statement : d->direct)
        statement->finalize();
    d->keptSet.clear();
    d->freeByBuffer.clear();
    d->freeByText.clear();
    d->freeLists.clear();
}
