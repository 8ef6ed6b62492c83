// The searches of the pool loader: criteria of each kind to sets of edit ids.
#include "MediaItemsPoolLoader.h"

#include "AttributeValueTypes.h"
#include "DBThread.h"
#include "DBUtil.h"
#include "LogToConsole.h"
#include "PoolLoaderStatements.h"
#include "SVDBool.h"
#include "SVDFullText.h"
#include "SVDPaths.h"
#include "SVDSimple.h"
#include "SVDString.h"
#include "SVDVirtualPaths.h"

#include <QSet>
#include <QSqlRecord>

#include <functional>
#include <optional>

namespace {

using Binder = std::function<void(QSqlQuery&)>;
using RowReader = std::function<void(const QSqlRecord&)>;

bool runMain(const std::shared_ptr<DBThread>& db, const QString& sql, const Binder& bind, const RowReader& onRow)
{
    return DBThread::execQuery(db.get(), db->statementCache(), sql, bind, onRow);
}

bool runExtra(const std::shared_ptr<DBThread>& db, const QString& sql, const Binder& bind, const RowReader& onRow)
{
    if (!db->secondaryStatementCache()) {
        LogToConsole(QStringLiteral("MediaItemsPoolLoader: the pool's thread has no connection to the virtual paths."));
        return false;
    }
    return DBThread::execQuery(db.get(), db->secondaryStatementCache(), sql, bind, onRow);
}

// Edit ids of one-column rows; rows whose text is no id are passed over.
QSet<QUuid> editIds(const std::shared_ptr<DBThread>& db, const QString& sql, const Binder& bind, bool* ok)
{
    QSet<QUuid> ids;
    const bool ran = DBThread::execQueryRows(db.get(), db->statementCache(), sql, bind, [&ids](const QSqlQuery& row) {
        const QUuid id(row.value(0).toString());
        if (!id.isNull())
            ids.insert(id);
    });
    if (!ran) {
        *ok = false;
        return {};
    }
    return ids;
}

QString joinIds(const QSet<qint64>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const qint64 id : ids)
        texts.append(QString::number(id));
    return texts.join(QLatin1Char(','));
}

// Edit ids with one value each, by the rows of a statement whose first
// column is the edit id; the value is made from the row. An edit without a
// value meets no criterion, negating ones included: "is not 3" asks for
// another value, as a comparison in SQL does.
QSet<QUuid> editsWhereValueMatches(const std::shared_ptr<DBThread>& db, const QString& sql,
                                   const std::function<QVariant(const QSqlQuery&)>& valueOf,
                                   const SearchValueData& criterion, bool* ok)
{
    QSet<QUuid> ids;
    const bool ran = DBThread::execQueryRows(db.get(), db->statementCache(), sql, nullptr, [&](const QSqlQuery& row) {
        const QUuid id(row.value(0).toString());
        if (id.isNull())
            return;
        const QVariant value = valueOf(row);
        if (value.isValid() && !value.isNull() && criterion.matches(value))
            ids.insert(id);
    });
    if (!ran) {
        *ok = false;
        return {};
    }
    return ids;
}

// Whether a value asks the catalog anything: one that names nothing to
// compare (no bounds, no members, an unknown mode, a type no column or
// attribute holds) is left out of the search, as if not given.
bool asksSomething(const SearchValueData* value)
{
    if (!value)
        return false;
    switch (value->type()) {
    case SearchValueType::Simple: return static_cast<const SVDSimple*>(value)->value.isValid();
    case SearchValueType::String: {
        const int mode = int(static_cast<const SVDString*>(value)->mode);
        return mode >= 0 && mode <= 5;
    }
    case SearchValueType::Range:
    case SearchValueType::StringSet:
    case SearchValueType::IntSet: return !value->isEmpty();
    default: return false;
    }
}

// The sets of several criteria, in order, combined: every one
// (intersection, done once one is empty) or any (union). A criterion that
// asks nothing (no set) is passed over; with none asking, the set is empty.
// A failed statement ends it with an empty set.
QSet<QUuid> combineEach(const SearchCriteria& criteria, bool all, bool* ok,
                        const std::function<std::optional<QSet<QUuid>>(const SearchCriterion&)>& setOf)
{
    QSet<QUuid> result;
    bool first = true;
    for (const SearchCriterion& criterion : criteria) {
        const std::optional<QSet<QUuid>> ids = setOf(criterion);
        if (!*ok)
            return {};
        if (!ids)
            continue;
        if (!all)
            result.unite(*ids);
        else if (first)
            result = *ids;
        else
            result.intersect(*ids);
        first = false;
        if (all && result.isEmpty())
            break;
    }
    return result;
}

// The row statement of a column or computed property, and its value in a row.
struct RowValue
{
    QString statement;
    std::function<QVariant(const QSqlQuery&)> valueOf;
};

QVariant timeColumn(const QSqlQuery& row, int column)
{
    const QDateTime time = DBUtil::utcTime(row.value(column));
    return time.isValid() ? QVariant(time) : QVariant();
}

const QHash<int, RowValue>& rowValues()
{
    static const QHash<int, RowValue> table {
        { MPR_FileName,
          { PoolLoaderStatements::columnValues(MPR_FileName), [](const QSqlQuery& r) { return QVariant(r.value(1).toString()); } } },
        { MPR_CaptureTime, { PoolLoaderStatements::columnValues(MPR_CaptureTime), [](const QSqlQuery& r) { return timeColumn(r, 1); } } },
        { MPR_EditTime, { PoolLoaderStatements::columnValues(MPR_EditTime), [](const QSqlQuery& r) { return timeColumn(r, 1); } } },
        // The edited capture time, the capture time where it was not edited.
        { MPR_EditedCaptureTime,
          { PoolLoaderStatements::editedCaptureTimes(),
            [](const QSqlQuery& r) { return r.value(1).isNull() ? timeColumn(r, 2) : timeColumn(r, 1); } } },
    };
    return table;
}

// Whether the catalog can answer a criterion on a property of rowValues:
// the yes-or-no properties take a yes or a no, the times a time or a span,
// the file name what a text column takes.
bool rowValueAsks(int property, const SearchValueData* value)
{
    if (!asksSomething(value))
        return false;
    switch (property) {
    case MPR_IsVirtualCopy:
    case MPR_HasEdits:
    case MPR_IsCropped:
        return value->type() == SearchValueType::Simple
            && static_cast<const SVDSimple*>(value)->value.userType() == QMetaType::Bool;
    case MPR_EditedCaptureTime:
        return value->type() == SearchValueType::Simple || value->type() == SearchValueType::Range;
    default: return rowValues().contains(property);
    }
}

// The criteria on the properties of rowValues and on the yes-or-no ones;
// any other asks nothing. A yes-or-no criterion runs the statement of the
// edits that are, or of those that are not, as its value and negation say.
QSet<QUuid> searchRowValues(const std::shared_ptr<DBThread>& db, const SearchCriteria& criteria, bool all, bool* ok)
{
    return combineEach(criteria, all, ok, [&](const SearchCriterion& criterion) -> std::optional<QSet<QUuid>> {
        const SearchValueData* value = criterion.second.data();
        if (!rowValueAsks(criterion.first, value))
            return std::nullopt;
        const auto yesNo = PoolLoaderStatements::customAttributeQueries().constFind(criterion.first);
        if (yesNo != PoolLoaderStatements::customAttributeQueries().constEnd()) {
            const auto* simple = static_cast<const SVDSimple*>(value);
            const bool yes = simple->value.toBool() != simple->negated;
            return editIds(db, yesNo->at(yes ? 0 : 1), nullptr, ok);
        }
        const RowValue& row = rowValues()[criterion.first];
        return editsWhereValueMatches(db, row.statement, row.valueOf, *value, ok);
    });
}

const QSet<int>& mediaAttributeProperties()
{
    static const QSet<int> properties = [] {
        QSet<int> set { MPR_OriginalOrientation, 0x6578699C, 0x6578699D };
        for (int p = MPR_CameraMake; p <= MPR_Flash; ++p)
            set.insert(p);
        return set;
    }();
    return properties;
}

const QSet<int>& editAttributeProperties()
{
    static const QSet<int> properties = [] {
        QSet<int> set;
        for (int p = MPR_Name; p <= MPR_Description; ++p)
            set.insert(p);
        for (int p = MPR_StarRating; p <= MPR_ContactEMail; ++p)
            set.insert(p);
        return set;
    }();
    return properties;
}

// The value of an AttributeValues row as the catalog's item reader makes it.
QVariant attributeValue(const QSqlRecord& row, qint64 attribute)
{
    if (!row.value(1).isNull())
        return row.value(1).toString();
    QVariant value = row.value(row.value(2).isNull() ? 3 : 2);
    const QVector<int>& types = attributeValueTypes();
    if (attribute >= 1 && attribute <= types.size())
        value.convert(types.at(int(attribute - 1)));
    return value;
}

} // namespace

SearchCriteria MediaItemsPoolLoader::takeSearchValues(SearchCriteria& criteria, const QSet<int>& properties)
{
    SearchCriteria taken;
    for (auto it = criteria.begin(); it != criteria.end();) {
        if (properties.contains(it->first)) {
            taken.append(*it);
            it = criteria.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

SearchCriteria MediaItemsPoolLoader::takeMediaAttributeSearchValues(SearchCriteria& criteria)
{
    return takeSearchValues(criteria, mediaAttributeProperties());
}

SearchCriteria MediaItemsPoolLoader::takeEditAttributeSearchValues(SearchCriteria& criteria)
{
    return takeSearchValues(criteria, editAttributeProperties());
}

QSet<QUuid> MediaItemsPoolLoader::searchAll(const std::shared_ptr<DBThread>& db, const QString& statement, bool* ok) const
{
    return editIds(db, statement, nullptr, ok);
}

QSet<QUuid> MediaItemsPoolLoader::searchFts(const std::shared_ptr<DBThread>& db, const QString& statement,
                                            const QString& searchString, bool* ok) const
{
    return editIds(db, statement, [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":searchstring"), searchString); },
                   ok);
}

// The folder criteria (path lists; any other value is no folder criterion)
// are tested on the folder paths the catalog holds, by the criteria's own
// rules, so that the catalog and the in-memory test of a smart collection
// agree on every path. A set or string mode out of range is read as the
// first one.
QSet<QUuid> MediaItemsPoolLoader::searchFolders(const std::shared_ptr<DBThread>& db, const SearchCriteria& criteria,
                                                bool matchAll, bool* ok) const
{
    QHash<qint64, QString> folders;
    bool foldersRead = false;
    SearchCriteria pathCriteria;
    for (const SearchCriterion& criterion : criteria) {
        const SearchValueData* value = criterion.second.data();
        if (!value || value->type() != SearchValueType::Paths || value->isEmpty())
            continue;
        auto paths = std::make_unique<SVDPaths>(*static_cast<const SVDPaths*>(value));
        if (int(paths->setMode) < 0 || int(paths->setMode) > 2)
            paths->setMode = SetMatchMode::All;
        if (int(paths->stringMode) < 0 || int(paths->stringMode) > 5)
            paths->stringMode = StringMatchMode::Equal;
        pathCriteria.append({ criterion.first, SearchValue(std::move(paths)) });
    }
    return combineEach(pathCriteria, matchAll, ok, [&](const SearchCriterion& criterion) {
        if (!foldersRead) {
            foldersRead = true;
            if (!runMain(db, PoolLoaderStatements::allFolders(), nullptr, [&folders](const QSqlRecord& row) {
                    if (row.count() == 2)
                        folders.insert(row.value(0).toLongLong(), row.value(1).toString());
                }))
                *ok = false;
        }
        QSet<qint64> matching;
        for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
            if (criterion.second->matches(QVariant(it.value())))
                matching.insert(it.key());
        }
        return std::optional<QSet<QUuid>>(
            matching.isEmpty() || !*ok
                ? QSet<QUuid>()
                : editIds(db, PoolLoaderStatements::editsOfFolders().arg(joinIds(matching)), nullptr, ok));
    });
}

QSet<QUuid> MediaItemsPoolLoader::searchVirtualPaths(const std::shared_ptr<DBThread>& db, const VirtualPathSet& paths,
                                                     MatchCollectionMode mode, bool* ok) const
{
    QList<QSet<QUuid>> sets;
    for (const VirtualPath& path : paths) {
        QSet<qint64> ids;
        const bool ran = runExtra(db, PoolLoaderStatements::virtualPathsUnder(),
                                  [&](QSqlQuery& query) {
                                      query.bindValue(QStringLiteral(":virtualpath"),
                                                      PoolLoaderStatements::likePrefixPattern(path.toString()));
                                  },
                                  [&ids](const QSqlRecord& row) {
                                      if (row.count() == 2)
                                          ids.insert(row.value(1).toLongLong());
                                  });
        if (!ran) {
            *ok = false;
            return {};
        }
        // No item is filed under a path the catalog does not hold: every edit
        // is outside it.
        if (ids.isEmpty()) {
            if (mode == MatchAll)
                return {};
            continue;
        }
        const QString statement = mode == MatchNone ? PoolLoaderStatements::editsOutsideVirtualPaths()
                                                    : PoolLoaderStatements::editsOfVirtualPaths();
        const QSet<QUuid> edits = editIds(db, statement.arg(joinIds(ids)), nullptr, ok);
        if (!*ok || (edits.isEmpty() && mode != MatchAny))
            return {};
        sets.append(edits);
    }
    if (sets.isEmpty())
        return mode == MatchNone && !paths.isEmpty() ? searchAll(db, PoolLoaderStatements::allEdits(), ok) : QSet<QUuid>();
    QSet<QUuid> result = sets.takeFirst();
    for (const QSet<QUuid>& edits : qAsConst(sets)) {
        if (mode == MatchAny)
            result.unite(edits);
        else
            result.intersect(edits);
    }
    return result;
}

// Each criterion is tested on the values its attribute has in the catalog;
// the edits carrying a matching value are its set. A negating criterion
// ("is not", "does not contain") is met by another value, never by an edit
// that carries none.
QSet<QUuid> MediaItemsPoolLoader::searchAttributes(const std::shared_ptr<DBThread>& db, const SearchCriteria& criteria,
                                                   bool all, bool* ok) const
{
    return combineEach(criteria, all, ok, [&](const SearchCriterion& criterion) -> std::optional<QSet<QUuid>> {
        const SearchValueData* value = criterion.second.data();
        if (!asksSomething(value))
            return std::nullopt;
        const qint64 attribute = qint64(criterion.first) - MPR_DatabaseAttributesBase;
        QSet<qint64> valueIds;
        if (!runMain(
                db, PoolLoaderStatements::attributeValues(),
                [&](QSqlQuery& query) { query.bindValue(QStringLiteral(":attrib"), attribute); },
                [&](const QSqlRecord& row) {
                    if (row.count() != 4)
                        return;
                    const QVariant v = attributeValue(row, attribute);
                    if (v.isValid() && !v.isNull() && value->matches(v))
                        valueIds.insert(row.value(0).toLongLong());
                }))
            *ok = false;
        if (!*ok || valueIds.isEmpty())
            return QSet<QUuid>();
        const QString statement = mediaAttributeProperties().contains(criterion.first)
            ? PoolLoaderStatements::editsOfMediaAttributeValues()
            : PoolLoaderStatements::editsOfEditAttributeValues();
        return editIds(db, statement.arg(joinIds(valueIds)), nullptr, ok);
    });
}

QSet<QUuid> MediaItemsPoolLoader::searchColumnAttributes(const std::shared_ptr<DBThread>& db,
                                                         const SearchCriteria& criteria, bool all, bool* ok) const
{
    return searchRowValues(db, criteria, all, ok);
}

QSet<QUuid> MediaItemsPoolLoader::searchCustomAttributes(const std::shared_ptr<DBThread>& db,
                                                         const SearchCriteria& criteria, bool all, bool* ok) const
{
    return searchRowValues(db, criteria, all, ok);
}
