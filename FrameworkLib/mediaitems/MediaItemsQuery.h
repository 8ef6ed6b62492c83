#pragma once

#include "MediaItem.h"
#include "MediaItemPropertyID.h"
#include "SearchValue.h"
#include "VirtualPath.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <utility>

using SearchCriterion = std::pair<MediaItemPropertyID, SearchValue>;
using SearchCriteria = QList<SearchCriterion>;

// Which media items belong to a smart collection or a search: a name and a
// shared, read-only query tree whose root is either a list of property
// criteria (PropertiesQuery) or one media item (StrictQuery). Copies share
// the tree, so a query may be read from several threads at once. Stored in
// the catalog as the data of a collection path, in the text form of
// encode: a header line "0:<major>.<minor>&<mode>" and one line
// "<property>:<value text>" per criterion.
class MediaItemsQuery
{
public:
    struct Term
    {
        qint64 property = -1; // -1: no property
        SearchValue value;    // may be null
    };

    class Query
    {
    public:
        virtual ~Query();
        virtual bool differs(const Query& other) const = 0;
        // Against a StrictQuery: whether its item satisfies this query;
        // against anything else: equality.
        virtual bool matches(const Query& other) const = 0;
        virtual bool isStrict() const = 0;
        virtual bool isEmpty() const = 0;
        virtual QList<Term> terms() const = 0;
        // 0: any criterion may hold; 1: every one must.
        virtual int mode() const = 0;
        virtual QString encode() const = 0;
        virtual void clear() = 0;
    };

    static QString defaultName();

    explicit MediaItemsQuery(const QString& name = defaultName());
    MediaItemsQuery(const QList<Term>& terms, int mode, const QString& name);
    // The query that stands for one item; its name is null.
    explicit MediaItemsQuery(const MediaItemPtr& item);

    // The query of a smart collection's path; the empty query named
    // "default" for any other path.
    static MediaItemsQuery fromVirtualPath(const VirtualPath& path);
    // Reads the text form; malformed text gives an empty or partial query
    // named "default".
    static MediaItemsQuery decode(const QString& text);

    // The collection path named after the query with the query as its data.
    VirtualPath toVirtualPath() const;
    QString encode() const { return m_query->encode(); }

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    std::shared_ptr<const Query> query() const { return m_query; }

    bool isEmpty() const { return m_query->isEmpty(); }
    // Trees compared, names not.
    bool operator==(const MediaItemsQuery& other) const { return !m_query->differs(*other.m_query); }
    bool operator!=(const MediaItemsQuery& other) const { return !(*this == other); }

    // Whether the item satisfies the query, by the same rules as the
    // catalog's searches: mode 1 every criterion, mode 0 at least one (a
    // query without criteria takes every item).
    bool matches(const MediaItemPtr& item) const;
    bool matches(const MediaItem& item) const;

    // The criteria on properties from MPR_FileName up, values copied; empty
    // for the query of one item.
    SearchCriteria searchValues() const;

    // Whether two term values are equal in every field (sets as sets).
    static bool equalSearchValues(const SearchValue& a, const SearchValue& b);

private:
    QString m_name;
    std::shared_ptr<Query> m_query;
};

Q_DECLARE_METATYPE(MediaItemsQuery)
