/*
 * Collects an image's virtual paths and keywords from its XMP and IPTC data. The program's own
 * encoded paths come first, then hierarchical keywords, then the flat keyword lists, which skip
 * names already seen as a level of a hierarchy. A PathCollector either registers each path in the
 * store or, in LookOnly mode, adds nothing to it. It also watches for a stop request: after one it
 * yields only invalid paths, so the result holds what was gathered until then.
 */
#include "VirtualPathsFromMetadata.h"

#include "MetadataLookup.h"
#include "VirtualCopyFields.h"
#include "VirtualPathsPoolPrivate.h"

#include <QRegularExpression>
#include <QSet>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// Bounds on what one image's metadata may add to the trees.
constexpr int kMostElements = 10000;
// Levels allowed in one hierarchical keyword; a deeper one is dropped whole, not cut short.
constexpr int kDeepestKeyword = 64;

bool isXmpArray(const Exiv2::Xmpdatum& datum)
{
    const Exiv2::TypeId type = datum.typeId();
    return type == Exiv2::xmpBag || type == Exiv2::xmpSeq || type == Exiv2::xmpAlt;
}

// The element texts of an XMP array, at most kMostElements; empty for a key
// that is absent or not an array.
QStringList arrayTexts(const Exiv2::XmpData& xmp, const char* key)
{
    QStringList texts;
    const Exiv2::Xmpdatum* datum = presentXmp(xmp, key);
    if (!datum || !isXmpArray(*datum))
        return texts;
    try {
        const long count = std::min<long>(datum->count(), kMostElements);
        for (long i = 0; i < count; ++i)
            texts.append(QString::fromStdString(datum->toString(i)));
    } catch (...) {
        // All or nothing: if one element throws, the texts read before it are dropped too.
        texts.clear();
    }
    return texts;
}

// Accepts only keyword and collection paths with at least one level; a bare scheme root or a path
// of another scheme is refused.
bool isTreePath(const VirtualPath& path)
{
    const VirtualPath::SchemeType scheme = path.schemeType();
    return path.isValid() && !path.fragments().isEmpty()
        && (scheme == VirtualPath::KeywordScheme || scheme == VirtualPath::CollectionScheme);
}

// Turns parsed paths and names into the paths to keep, with the registration mode and the stop
// check in one place. One collector serves the whole read, so that a stop noticed in one list
// holds for the later ones.
class PathCollector
{
public:
    PathCollector(KeywordRegistration registration, const std::function<bool()>& stopped)
        : registration_(registration)
        , stopped_(stopped)
    {
    }

    // The path as the trees hold it; invalid when refused, and once the
    // read was asked to stop.
    VirtualPath add(const VirtualPath& path)
    {
        if (isStopped())
            return VirtualPath();
        if (registration_ == KeywordRegistration::LookOnly)
            return path;
        return VirtualPathsPoolPrivate::addVirtualPath(path, VirtualPathsPoolPrivate::allPathsPresetId());
    }

    // A keyword of the catalog whose last level has the name (letter case
    // ignored), else a new top-level one. One look-up in the store's index
    // of last levels: a sidecar of thousands of keywords reads in linear time.
    VirtualPath keywordNamed(const QString& name)
    {
        if (isStopped())
            return VirtualPath();
        // Looks for a known keyword before making one, so a flat name joins its existing place in
        // the tree. LookOnly consults the store as well, but a name not found there becomes a path
        // that is not registered.
        const VirtualPath known = VirtualPathsPoolPrivate::pathEndingIn(VirtualPath::KeywordScheme, name,
                                                                        VirtualPathsPoolPrivate::allPathsPresetId());
        if (!known.isNull())
            return known;
        if (registration_ == KeywordRegistration::LookOnly)
            return VirtualPath(VirtualPath::KeywordScheme, name);
        return VirtualPathsPoolPrivate::addVirtualPathByName(VirtualPath::KeywordScheme, name,
                                                             VirtualPathsPoolPrivate::allPathsPresetId());
    }

private:
    // Asked every few paths: a stop comes within a few milliseconds.
    bool isStopped()
    {
        // An empty function never stops the read. Once stop_ is set it stays set, and the function
        // is not asked again.
        if (!stop_ && stopped_ && ++sinceAsked_ >= kPathsBetweenStopChecks) {
            sinceAsked_ = 0;
            stop_ = stopped_();
        }
        return stop_;
    }

    static constexpr int kPathsBetweenStopChecks = 64;
    KeywordRegistration registration_;
    // Held by reference: the function must outlive the collector, as the parameter of
    // readVirtualPaths does.
    const std::function<bool()>& stopped_;
    // Starts at the full interval so that the very first path asks; the next questions come at
    // paths 65 and 129.
    int sinceAsked_ = kPathsBetweenStopChecks;
    bool stop_ = false;
};

bool usable(const VirtualPath& path)
{
    return path.isValid() && !path.isEmpty();
}

} // namespace

VirtualPaths readVirtualPaths(const Exiv2::XmpData& xmp, const Exiv2::IptcData& iptc,
                              KeywordRegistration registration, const std::function<bool()>& stopped)
{
    PathCollector collector(registration, stopped);
    VirtualPaths result;
    for (const QString& encoded : arrayTexts(xmp, "Xmp.brackenfoldlumivane.virtualpaths")) {
        const VirtualPath parsed = boundedVirtualPath(encoded);
        if (!isTreePath(parsed))
            continue;
        const VirtualPath stored = collector.add(parsed);
        if (usable(stored))
            result.insert(stored);
    }

    // Starts from the keywords found among the encoded paths, so that they are still in the set
    // handed to setKeywords at the end.
    QSet<VirtualPath> keywords = result.keywords();
    QSet<QString> namesSeen;
    for (const QString& text : arrayTexts(xmp, "Xmp.lr.hierarchicalSubject")) {
        // Empty levels are dropped: "Animals||Owl" becomes Animals, Owl.
        const QStringList levels = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (levels.isEmpty() || levels.size() > kDeepestKeyword)
            continue;
        const VirtualPath stored = collector.add(VirtualPath(VirtualPath::KeywordScheme, levels));
        if (!usable(stored))
            continue;
        keywords.insert(stored);
        // Every level is remembered, not just the last: after "Animals|Birds|Owl", a flat "Birds"
        // adds no keyword of its own. This is why the hierarchies are read before the flat lists.
        // The comparison is exact, letter case included.
        for (const QString& level : levels)
            namesSeen.insert(level);
    }

    // In a flat list the bar separates names like the comma does: "Owl|Birds" there means two
    // keywords, not a hierarchy.
    static const QRegularExpression separators(QStringLiteral("[|,]"));
    auto addNamed = [&](const QString& text) {
        for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
            if (namesSeen.contains(part))
                continue;
            const VirtualPath stored = collector.keywordNamed(part);
            if (usable(stored))
                keywords.insert(stored);
        }
    };
    for (const QString& text : arrayTexts(xmp, "Xmp.dc.subject"))
        addNamed(text);
    int iptcKeywords = 0;
    for (const Exiv2::Iptcdatum& datum : iptc) {
        if (datum.key() != "Iptc.Application2.Keywords")
            continue;
        // Counts keyword datums, not the names split out of them: the 10000th is still read, the
        // next ends the loop.
        if (++iptcKeywords > kMostElements)
            break;
        addNamed(datumText(datum));
    }
    result.setKeywords(keywords);
    return result;
}
