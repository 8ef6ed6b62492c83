/*
 * Judges whether a changed media item belongs to one watched view and announces the result by
 * signal. isIn() asks for three separate verdicts, on the view's path, on its virtual-path and
 * property criteria and on its search words, and joins them by m_matchAll. process() takes single
 * items and, while collecting, parks them in m_ins and m_outs until flush(); processBatch() works
 * on lists of its own and emits at once. Derived classes fill in the criteria before any item is
 * judged, since a group left unset abstains rather than fails.
 */
#include "DBOpsUncommitedCacheFilter.h"

#include "DBSearchTokenizer.h"
#include "DBUtil.h"
#include "ImageMediaItem.h"
#include "SearchIndexTerms.h"
#include "StringUtils.h"

#include <QRegularExpression>

namespace {

// Items are matched by id, so another object for the same item also displaces the earlier verdict.
// Only the opposite list is purged: with A and B in ins and A now judged out, ins keeps B and outs
// gains A, but an item judged in twice stands in ins twice until uniqueMediaItems() is applied.
void replaceVerdict(MediaList& into, MediaList& from, const MediaItemPtr& item)
{
    // Runs backwards so that a removal does not shift the entries still to be checked.
    for (int i = from.size() - 1; i >= 0; --i) {
        if (from.at(i)->id() == item->id())
            from.removeAt(i);
    }
    into << item;
}

QStringList splitWords(const QString& text)
{
    // Runs of separators leave no empty words: "IMG#12 *Sun" gives img, 12 and sun.
    static const QRegularExpression separators(QStringLiteral("[\\s#*]"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

// The row the catalog's search table holds for the item, column by column.
QStringList searchColumns(const MediaItem& item)
{
    const FilePathString& path = item.mediaFile().path();
    const auto* image = dynamic_cast<const ImageMediaItem*>(&item);
    // An item that is no image gets an empty attributes column, so the row keeps its four columns
    // in the same order.
    return { DBUtil::searchPathString(path.folder()), DBUtil::searchFileNameString(path.fileName()),
             image ? DBUtil::searchAttributesString(*image) : QString(), DBUtil::searchVirtualPathsString(item) };
}

} // namespace

DBOpsUncommitedCacheFilter::DBOpsUncommitedCacheFilter(int kind, const UniPath& path, const QVariant& data,
                                                       QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_path(path)
    , m_data(data)
{
    // Queued connections can carry the signals' arguments only when these types are registered by
    // name.
    qRegisterMetaType<UniPath>("UniPath");
    qRegisterMetaType<MediaList>("MediaList");
}

QString DBOpsUncommitedCacheFilter::searchText(const MediaItem& item)
{
    const FilePathString& path = item.mediaFile().path();
    QStringList words = DBSearchTokenizer::tokenize(MPR_Path, path.folder())
        + DBSearchTokenizer::tokenize(MPR_FileName, path.fileName()) + DBSearchTokenizer::tokenize(item.virtualPaths());
    if (const auto* image = dynamic_cast<const ImageMediaItem*>(&item))
        words += DBUtil::searchAttributesStringList(*image);
    return words.join(QLatin1Char(' '));
}

QStringList DBOpsUncommitedCacheFilter::searchWords(const MediaItem& item)
{
    return splitWords(searchText(item));
}

DBOpsUncommitedCacheFilter::Verdict DBOpsUncommitedCacheFilter::pathVerdict(const MediaItem& item) const
{
    switch (m_path.kind()) {
    case UniPath::FolderPath: {
        const QString folder = m_path.folder();
        if (folder.isEmpty())
            return NotApplicable;
        const QString itemFolder = toFolderPath(item.mediaFile().path().folder());
        const bool in = m_path.flag() != 0 ? itemFolder.startsWith(folder) : itemFolder == folder;
        return in ? Holds : Fails;
    }
    case UniPath::VirtualPathKind: {
        const VirtualPath path = m_path.virtualPath();
        // A dynamic path stands for a query, not for a path that items carry, so it sets no
        // condition here and the criteria decide.
        if (!path.isValid() || path.isEmpty() || path.isDynamic())
            return NotApplicable;
        const int flags = m_path.flag() != 0 ? VirtualPaths::ExactMatch | VirtualPaths::AncestorMatch
                                             : VirtualPaths::ExactMatch;
        return virtual_paths_contain(item.virtualPaths(), path, flags) ? Holds : Fails;
    }
    default:
        return NotApplicable;
    }
}

// m_matchAll is read here, once: it must have its final value before this call, or the property
// criteria stay joined by the old mode.
void DBOpsUncommitedCacheFilter::setPropertyCriteria(const SearchCriteria& criteria)
{
    QList<MediaItemsQuery::Term> terms;
    for (const SearchCriterion& criterion : criteria)
        terms.append({ criterion.first, criterion.second });
    m_propertyCriteria = MediaItemsQuery(terms, m_matchAll ? 1 : 0, QString());
}

DBOpsUncommitedCacheFilter::Verdict DBOpsUncommitedCacheFilter::criteriaVerdict(const MediaItem& item) const
{
    const bool properties = !m_propertyCriteria.isEmpty();
    if (m_virtualPathCriteria.isEmpty() && !properties)
        return NotApplicable;
    const int flags = VirtualPaths::ExactMatch | VirtualPaths::DescendantMatch;
    // Each mode leaves at the first path that settles it. Past the loop every path has held in
    // match-all mode and none in match-any mode, so the property criteria, if there are some,
    // decide alone.
    for (const VirtualPath& path : m_virtualPathCriteria) {
        const bool holds = item.virtualPaths().contains(path, flags);
        if (m_matchAll && !holds)
            return Fails;
        if (!m_matchAll && holds)
            return Holds;
    }
    if (properties)
        return m_propertyCriteria.matches(item) ? Holds : Fails;
    return m_matchAll ? Holds : Fails;
}

DBOpsUncommitedCacheFilter::Verdict DBOpsUncommitedCacheFilter::textVerdict(const MediaItem& item) const
{
    if (m_tokens.isEmpty() && m_exactTokens.isEmpty())
        return NotApplicable;
    // The terms the catalog's query asks for, each anywhere in the row: a
    // search word within a word, each word of a quoted phrase whole.
    QList<QPair<QString, SearchIndexTerms::Match>> terms;
    for (const QString& token : m_tokens)
        terms.append({ token, SearchIndexTerms::Contains });
    for (const QString& phrase : m_exactTokens) {
        for (const QString& word : splitSearchWords(phrase))
            terms.append({ word, SearchIndexTerms::WholeWord });
    }
    // A phrase of no words asks for nothing.
    if (terms.isEmpty())
        return Holds;
    const SearchIndexTerms row(searchColumns(item));
    bool asked = false;
    for (const auto& term : qAsConst(terms)) {
        const SearchIndexTerms::Result result = row.find(term.first, term.second);
        if (result == SearchIndexTerms::Misses)
            return Fails;
        // A result other than Misses or Finds neither rejects the item nor counts as a match, so a
        // row for which no term gave Finds fails.
        asked = asked || result == SearchIndexTerms::Finds;
    }
    return asked ? Holds : Fails;
}

bool DBOpsUncommitedCacheFilter::isIn(const MediaItem& item) const
{
    if (m_judgesNothingIn)
        return false;
    // With Holds, NotApplicable and Fails the item is out when all must match and in when any may.
    // With NotApplicable three times it is in for match-all and out for match-any.
    const Verdict verdicts[] = { pathVerdict(item), criteriaVerdict(item), textVerdict(item) };
    if (m_matchAll)
        return std::none_of(std::begin(verdicts), std::end(verdicts), [](Verdict v) { return v == Fails; });
    return std::any_of(std::begin(verdicts), std::end(verdicts), [](Verdict v) { return v == Holds; });
}

void DBOpsUncommitedCacheFilter::process(const MediaItemPtr& item)
{
    if (!item)
        return;
    const bool in = isIn(*item);
    if (m_collecting) {
        if (in)
            replaceVerdict(m_ins, m_outs, item);
        else
            replaceVerdict(m_outs, m_ins, item);
        return;
    }
    if (in)
        emit filteredIns(m_path, MediaList { item }, m_data);
    else
        emit filteredOuts(m_path, MediaList { item }, m_data);
}

void DBOpsUncommitedCacheFilter::processBatch(const MediaList& items)
{
    MediaList ins;
    MediaList outs;
    for (const MediaItemPtr& item : items) {
        if (!item)
            continue;
        if (isIn(*item))
            replaceVerdict(ins, outs, item);
        else
            replaceVerdict(outs, ins, item);
    }
    ins = uniqueMediaItems(ins);
    outs = uniqueMediaItems(outs);
    if (!outs.isEmpty())
        emit filteredOuts(m_path, outs, m_data);
    if (!ins.isEmpty())
        emit filteredIns(m_path, ins, m_data);
}

void DBOpsUncommitedCacheFilter::flush()
{
    // Copied and cleared before emitting, so that a receiver calling back into this filter finds
    // the lists empty and the same verdicts are not sent twice.
    const MediaList ins = uniqueMediaItems(m_ins);
    const MediaList outs = uniqueMediaItems(m_outs);
    clearCollected();
    if (!ins.isEmpty())
        emit filteredIns(m_path, ins, m_data);
    if (!outs.isEmpty())
        emit filteredOuts(m_path, outs, m_data);
}

void DBOpsUncommitedCacheFilter::clearCollected()
{
    m_ins.clear();
    m_outs.clear();
}
