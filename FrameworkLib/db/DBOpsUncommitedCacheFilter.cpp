#include "DBOpsUncommitedCacheFilter.h"

#include "DBSearchTokenizer.h"
#include "DBUtil.h"
#include "ImageMediaItem.h"
#include "SynonymTokenizer.h"

#include <QRegularExpression>

namespace {

void replaceVerdict(MediaList& into, MediaList& from, const MediaItemPtr& item)
{
    for (int i = from.size() - 1; i >= 0; --i) {
        if (from.at(i)->id() == item->id())
            from.removeAt(i);
    }
    into << item;
}

QStringList splitWords(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s#*]"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

// Where a text's character `characters` begins (its length when it has no
// more): the index counts characters, a QString UTF-16 units.
int offsetOfCharacter(const QString& text, int characters)
{
    int offset = 0;
    for (int seen = 0; seen < characters && offset < text.size(); ++seen)
        offset += text.at(offset).isHighSurrogate() && offset + 1 < text.size() ? 2 : 1;
    return offset;
}

int characterCount(const QString& text)
{
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

const int kWordCharacters = SynonymTokenizer::kWordCharacters;

// A word or search text cut as the search index cuts it.
QString cutAsIndexed(const QString& text)
{
    if (text.size() <= kWordCharacters)
        return text;
    return text.left(offsetOfCharacter(text, kWordCharacters));
}

// Whether the index finds the text in the word: it holds the texts starting
// at the word's first and last kWordCharacters characters, each cut to that
// many, and a search text is cut alike.
bool containsAsIndexed(const QString& word, const QString& text)
{
    const QString cut = cutAsIndexed(text);
    const int first = word.indexOf(cut);
    if (first < 0)
        return false;
    if (word.size() <= 2 * kWordCharacters || first < offsetOfCharacter(word, kWordCharacters))
        return true;
    const int tail = offsetOfCharacter(word, characterCount(word) - kWordCharacters);
    return word.lastIndexOf(cut) >= tail;
}

// A whole word as the index keeps it: by its first kWordCharacters
// characters.
bool equalsAsIndexed(const QString& word, const QString& other)
{
    if (word.size() <= kWordCharacters && other.size() <= kWordCharacters)
        return word == other;
    return cutAsIndexed(word) == cutAsIndexed(other);
}

bool containsRun(const QStringList& words, const QStringList& run)
{
    for (int start = 0; start + run.size() <= words.size(); ++start) {
        int i = 0;
        while (i < run.size() && equalsAsIndexed(words.at(start + i), run.at(i)))
            ++i;
        if (i == run.size())
            return true;
    }
    return false;
}

} // namespace

DBOpsUncommitedCacheFilter::DBOpsUncommitedCacheFilter(int kind, const UniPath& path, const QVariant& data,
                                                       QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_path(path)
    , m_data(data)
{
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
    const QStringList words = searchWords(item);
    for (const QString& token : m_exactTokens) {
        const QStringList run = splitWords(token);
        if (!run.isEmpty() && !containsRun(words, run))
            return Fails;
    }
    for (const QString& token : m_tokens) {
        const QString lower = token.toLower();
        const bool found =
            std::any_of(words.begin(), words.end(), [&](const QString& w) { return containsAsIndexed(w, lower); });
        if (!found)
            return Fails;
    }
    return Holds;
}

bool DBOpsUncommitedCacheFilter::isIn(const MediaItem& item) const
{
    if (m_judgesNothingIn)
        return false;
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
