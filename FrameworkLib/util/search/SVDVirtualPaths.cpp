/*
 * Matches an item's virtual paths against a set of criterion paths. The same paths are held twice:
 * the sorted list is what encode writes, and pathSet is what matches, equals and isEmpty use, so
 * both must change together.
 */
#include "SVDVirtualPaths.h"

#include "SearchValueLetters.h"
#include "SearchValueText.h"

#include <algorithm>

namespace {

// A set hands out its values in no fixed order; sorting gives equal sets the same list.
VirtualPathList sortedByText(const VirtualPathSet& set)
{
    VirtualPathList list = set.values();
    std::sort(list.begin(), list.end(),
              [](const VirtualPath& a, const VirtualPath& b) { return a.toString() < b.toString(); });
    return list;
}

} // namespace

SVDVirtualPaths::SVDVirtualPaths()
    : SearchValueData(SearchValueType::VirtualPaths)
{
}

// Inside the initializer list `pathSet` is the parameter. The member of that name is initialized
// after `paths`, so renaming the parameter alone would make sortedByText read an object not yet
// constructed.
SVDVirtualPaths::SVDVirtualPaths(const VirtualPaths& pathSet, SetMatchMode setMode)
    : SearchValueData(SearchValueType::VirtualPaths)
    , paths(sortedByText(pathSet.toSet()))
    , pathSet(pathSet)
    , setMode(setMode)
{
}

SVDVirtualPaths::SVDVirtualPaths(const VirtualPathSet& set, SetMatchMode setMode)
    : SVDVirtualPaths(VirtualPaths(set), setMode)
{
}

bool SVDVirtualPaths::matches(const QVariant& v) const
{
    // The mode goes on as a plain number, so values outside 0 to 2 are refused first.
    if (v.userType() != qMetaTypeId<VirtualPaths>() || int(setMode) < 0 || int(setMode) > 2)
        return false;
    return v.value<VirtualPaths>().matches(pathSet, int(setMode), kMatchFlags);
}

bool SVDVirtualPaths::equals(const SearchValueData& other) const
{
    if (other.type() != SearchValueType::VirtualPaths)
        return false;
    const auto& o = static_cast<const SVDVirtualPaths&>(other);
    return setMode == o.setMode && pathSet == o.pathSet;
}

void SVDVirtualPaths::decode(const QStringRef& payload)
{
    paths.clear();
    pathSet = VirtualPaths();
    setMode = SetMatchMode::All;
    if (payload.size() < 2 || payload.at(1) != QLatin1Char('/'))
        return;
    setMode = SetMatchMode(SearchValueLetters::setModeFromLetter(payload.at(0)));
    // A part that does not parse (the one empty part of an empty list among
    // them) names no path.
    for (const QStringRef& part : SearchValueText::split(payload.mid(2), QLatin1Char('\t'))) {
        const VirtualPath path(SearchValueText::unescape(part));
        if (!path.isNull())
            paths.append(path);
    }
    // Built from the parsed list, so both hold only paths that parsed.
    pathSet = VirtualPaths(paths);
}

QString SVDVirtualPaths::encode() const
{
    QStringList texts;
    for (const VirtualPath& path : paths)
        texts.append(SearchValueText::escape(path.toString()));
    return QString(SearchValueLetters::setModeLetter(int(setMode))) + QLatin1Char('/') + texts.join(QLatin1Char('\t'));
}
