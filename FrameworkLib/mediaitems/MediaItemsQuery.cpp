/*
 * Builds queries, tests items against them and converts them to and from collection paths. The
 * name lives in the MediaItemsQuery object and the criteria in a tree behind a shared pointer, so
 * most methods hand their work to that tree. To test an item, matches wraps it in a StrictQuery
 * and passes that to the tree.
 */
#include "MediaItemsQuery.h"

#include "PropertiesQuery.h"
#include "SVDArray.h"
#include "SVDPaths.h"
#include "SVDVirtualPaths.h"
#include "StrictQuery.h"

#include <QSet>

#include <limits>

namespace {

const QString kQueryMarker = QStringLiteral("?");
const QString kDataSeparator = QStringLiteral(":/");

// Registering during static initialisation lets queued signals carry queries by name.
const int kMetaType = qRegisterMetaType<MediaItemsQuery>("MediaItemsQuery");

} // namespace

MediaItemsQuery::Query::~Query() = default;

QString MediaItemsQuery::defaultName()
{
    return QStringLiteral("default");
}

MediaItemsQuery::MediaItemsQuery(const QString& name)
    : m_name(name)
    , m_query(std::make_shared<PropertiesQuery>())
{
    Q_UNUSED(kMetaType);
}

MediaItemsQuery::MediaItemsQuery(const QList<Term>& terms, int mode, const QString& name)
    : m_name(name)
    , m_query(std::make_shared<PropertiesQuery>(terms, mode))
{
}

MediaItemsQuery::MediaItemsQuery(const MediaItemPtr& item)
    : m_query(std::make_shared<StrictQuery>(item))
{
}

MediaItemsQuery MediaItemsQuery::decode(const QString& text)
{
    auto tree = std::make_shared<PropertiesQuery>();
    tree->decode(text);
    // The empty tree made by the default constructor is replaced; what stays is the name
    // "default", which fromVirtualPath then overwrites.
    MediaItemsQuery query;
    query.m_query = tree;
    return query;
}

MediaItemsQuery MediaItemsQuery::fromVirtualPath(const VirtualPath& path)
{
    const VirtualPath::Data data = path.data();
    if (!path.isValid() || data.kind() != VirtualPath::Data::QueryData)
        return MediaItemsQuery();
    MediaItemsQuery query = decode(data.value());
    const QStringList fragments = path.fragments();
    // Only the last fragment becomes the name, and toVirtualPath writes only the name: a path with
    // fragments "Trips", "Rome" comes back with the single fragment "Rome".
    query.m_name = fragments.isEmpty() ? defaultName() : fragments.last();
    return query;
}

VirtualPath MediaItemsQuery::toVirtualPath() const
{
    const VirtualPath::Data data = VirtualPath::Data::fromString(kQueryMarker + kDataSeparator + m_query->encode());
    return VirtualPath(VirtualPath::CollectionScheme, QStringList { m_name }, data);
}

bool MediaItemsQuery::matches(const MediaItemPtr& item) const
{
    return m_query->matches(StrictQuery(item));
}

bool MediaItemsQuery::matches(const MediaItem& item) const
{
    // The strict query lives only for this test: it may hold the item
    // without owning it.
    return m_query->matches(StrictQuery(MediaItemPtr(MediaItemPtr(), const_cast<MediaItem*>(&item))));
}

SearchCriteria MediaItemsQuery::searchValues() const
{
    SearchCriteria criteria;
    if (m_query->isStrict())
        return criteria;
    for (const Term& term : m_query->terms()) {
        // The property is a 64-bit number, so the upper bound has to hold before it is narrowed to
        // the enum. Terms outside the range are skipped, not reported.
        if (term.property >= MPR_FileName && term.property <= std::numeric_limits<int>::max())
            criteria.append({ MediaItemPropertyID(term.property), term.value });
    }
    return criteria;
}

bool MediaItemsQuery::equalSearchValues(const SearchValue& a, const SearchValue& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a->type() != b->type())
        return false;
    // Both values are non-null and of one type from here on, which is what makes the paired static
    // casts below valid.
    switch (a->type()) {
    case SearchValueType::Undefined:
        return true;
    case SearchValueType::Array: {
        const auto& x = static_cast<const SVDArray&>(*a.data());
        const auto& y = static_cast<const SVDArray&>(*b.data());
        return x.negated == y.negated && x.values == y.values;
    }
    case SearchValueType::VirtualPaths: {
        const auto& x = static_cast<const SVDVirtualPaths&>(*a.data());
        const auto& y = static_cast<const SVDVirtualPaths&>(*b.data());
        return x.setMode == y.setMode && x.pathSet == y.pathSet;
    }
    case SearchValueType::Paths: {
        const auto& x = static_cast<const SVDPaths&>(*a.data());
        const auto& y = static_cast<const SVDPaths&>(*b.data());
        // Order and repeats do not count: "a", "b" equals "b", "a", "a".
        return x.setMode == y.setMode && x.stringMode == y.stringMode
            && QSet<QString>(x.paths.begin(), x.paths.end()) == QSet<QString>(y.paths.begin(), y.paths.end());
    }
    default:
        // The text form holds every other field, sets in a fixed order.
        return a.toText() == b.toText();
    }
}
