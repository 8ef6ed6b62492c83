#pragma once

#include "MediaItemsQuery.h"
#include "MediaList.h"
#include "UniPath.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

// One view the media items pool keeps up to date (a search result, a smart
// collection) as seen by the cache of uncommitted changes: it judges each
// changed item in or out of the view and reports the verdicts. While
// collecting, verdicts gather in ins() and outs(), the latest verdict of an
// item replacing an earlier one, until flush() emits them.
class DBOpsUncommitedCacheFilter : public QObject
{
    Q_OBJECT
public:
    enum Kind { DynamicPathFilter = 16, SearchFilter = 32 };

    int kind() const { return m_kind; }
    UniPath path() const { return m_path; }
    QVariant data() const { return m_data; }

    void process(const MediaItemPtr& item);
    void processBatch(const MediaList& items);
    void flush();

    bool isCollecting() const { return m_collecting; }
    void setCollecting(bool collecting) { m_collecting = collecting; }
    MediaList ins() const { return m_ins; }
    MediaList outs() const { return m_outs; }
    void clearCollected();

    // Whether the item belongs to the view.
    bool isIn(const MediaItem& item) const;

    // An item's search text: its folder, file-name, virtual-path and (for
    // image items) attribute words joined by single blanks.
    static QString searchText(const MediaItem& item);
    // The words of the search text, lower case, split at blanks, '#' and '*'.
    static QStringList searchWords(const MediaItem& item);

signals:
    void filteredOuts(const UniPath& path, const MediaList& mis, const QVariant& data);
    void filteredIns(const UniPath& path, const MediaList& mis, const QVariant& data);

protected:
    DBOpsUncommitedCacheFilter(int kind, const UniPath& path, const QVariant& data, QObject* parent);

    // Verdicts of one group of conditions: it does not apply, holds or fails.
    enum Verdict { NotApplicable = 0, Holds = 1, Fails = 2 };

    Verdict pathVerdict(const MediaItem& item) const;
    Verdict criteriaVerdict(const MediaItem& item) const;
    Verdict textVerdict(const MediaItem& item) const;

    bool m_matchAll = true;
    // Each must be among the item's virtual paths, itself or below.
    QList<VirtualPath> m_virtualPathCriteria;
    // Property criteria, tested by the rules of the catalog's searches and
    // combined by m_matchAll; empty when there are none.
    void setPropertyCriteria(const SearchCriteria& criteria);
    MediaItemsQuery m_propertyCriteria;
    QStringList m_tokens;
    QStringList m_exactTokens;
    // Set when the view cannot be judged here: every item is out.
    bool m_judgesNothingIn = false;

private:
    int m_kind;
    UniPath m_path;
    QVariant m_data;
    bool m_collecting = false;
    MediaList m_ins;
    MediaList m_outs;
};

// Whether an item's paths hold vp: flag 1 vp itself, 2 an ancestor of vp, 4 a
// descendant of vp, tested in that order; paths compare case-sensitively.
inline bool virtual_paths_contain(const VirtualPaths& paths, const VirtualPath& vp, int flags)
{
    return paths.contains(vp, flags);
}
