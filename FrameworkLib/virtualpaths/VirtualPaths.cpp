/*
 * Holds paths in one set per scheme, so a question about a path looks only at members of the same
 * scheme. contains answers for a single path by exact, ancestor or descendant relation, and
 * matches builds on it to compare the whole collection with a set of criteria. The conversions
 * flatten the groups into one set, list or string list. registerMetaTypes makes the path types
 * known to Qt's meta-type system, with conversions between the named sets and plain sets.
 */
#include "VirtualPaths.h"

#include <QDebug>

VirtualPaths::VirtualPaths(const QSet<VirtualPath>& paths)
{
    for (const VirtualPath& path : paths)
        insert(path);
}

VirtualPaths::VirtualPaths(const VirtualPathList& paths)
{
    for (const VirtualPath& path : paths)
        insert(path);
}

VirtualPaths::VirtualPaths(const QStringList& encoded)
{
    for (const QString& text : encoded) {
        // An empty string would parse to the null path, which names no node.
        if (!text.isEmpty())
            insert(VirtualPath(text));
    }
}

VirtualPathSet VirtualPaths::toSet() const
{
    VirtualPathSet all;
    for (const QSet<VirtualPath>& paths : m_paths)
        all += paths;
    return all;
}

VirtualPathList VirtualPaths::toList() const
{
    VirtualPathList all;
    for (const QSet<VirtualPath>& paths : m_paths) {
        for (const VirtualPath& path : paths)
            all << path;
    }
    return all;
}

QStringList VirtualPaths::toStringList() const
{
    QStringList texts;
    for (const VirtualPath& path : toList())
        texts << path.toString();
    return texts;
}

bool VirtualPaths::isEmpty() const
{
    // Looks into each group, as a scheme may be present with an empty set.
    for (const QSet<VirtualPath>& paths : m_paths) {
        if (!paths.isEmpty())
            return false;
    }
    return true;
}

// The flags are alternatives, and one that holds is enough; without flags the answer is false.
// They describe the member: with People held, asking for People|family succeeds under
// AncestorMatch, not under ExactMatch. The hash lookup comes first, the linear scans after it.
bool VirtualPaths::contains(const VirtualPath& path, int flags) const
{
    const auto scheme = m_paths.constFind(path.schemeType());
    if (scheme == m_paths.constEnd())
        return false;
    if ((flags & ExactMatch) && scheme->contains(path))
        return true;
    if ((flags & AncestorMatch) && containsAncestorOf(path))
        return true;
    return (flags & DescendantMatch) && containsDescendantOf(path);
}

bool VirtualPaths::containsAncestorOf(const VirtualPath& path) const
{
    // value() gives an empty set for an absent scheme, so the loop needs no check of its own.
    for (const VirtualPath& member : m_paths.value(path.schemeType())) {
        if (member.isAncestorOf(path))
            return true;
    }
    return false;
}

bool VirtualPaths::containsDescendantOf(const VirtualPath& path) const
{
    for (const VirtualPath& member : m_paths.value(path.schemeType())) {
        if (path.isAncestorOf(member))
            return true;
    }
    return false;
}

// Mode 0 wants every criterion contained, mode 1 at least one, mode 2 none. Holding only A, with
// criteria A and B and exact matching, mode 0 fails at B, mode 1 succeeds at A and mode 2 fails at
// A. Empty criteria match only an empty collection, whatever the mode.
bool VirtualPaths::matches(const VirtualPaths& criteria, int mode, int flags) const
{
    if (criteria.isEmpty())
        return isEmpty();
    if (isEmpty())
        return mode == 2;
    for (const QSet<VirtualPath>& paths : criteria.m_paths) {
        for (const VirtualPath& path : paths) {
            const bool contained = contains(path, flags);
            if (mode == 0 && !contained)
                return false;
            if (mode == 1 && contained)
                return true;
            if (mode == 2 && contained)
                return false;
        }
    }
    // Reaching this point means no criterion decided early: nothing was missing for mode 0 and
    // nothing was found for mode 2, but mode 1 found no hit and fails.
    return mode == 0 || mode == 2;
}

QDebug operator<<(QDebug debug, const VirtualPaths& paths)
{
    // Restores the caller's spacing settings, which the switches between nospace() and space()
    // below change.
    const QDebugStateSaver saver(debug);
    debug.nospace() << "[";
    for (auto it = paths.m_paths.constBegin(); it != paths.m_paths.constEnd(); ++it) {
        debug << "{" << VirtualPath::schemeString(VirtualPath::SchemeType(it.key())).toLatin1().constData() << ",";
        debug.space() << it.value();
        debug.nospace() << "}";
    }
    debug << "]";
    return debug;
}

namespace {

// The named sets read as plain sets and back, so that readers asking for
// either form get the paths.
template <typename Named>
void registerNamedSet(const char* name)
{
    qRegisterMetaType<Named>(name);
    // Lets QVariant compare two held sets by their contents.
    QMetaType::registerEqualsComparator<Named>();
    // A converter works in one direction only, so both are registered.
    QMetaType::registerConverter<Named, QSet<VirtualPath>>([](const Named& paths) { return QSet<VirtualPath>(paths); });
    QMetaType::registerConverter<QSet<VirtualPath>, Named>([](const QSet<VirtualPath>& paths) { return Named(paths); });
}

} // namespace

void VirtualPaths::registerMetaTypes()
{
    // A function-local static: concurrent first calls wait for one registration.
    static const bool registered = [] {
        qRegisterMetaType<VirtualPath::SchemeType>("VirtualPath::SchemeType");
        qRegisterMetaType<VirtualPath>("VirtualPath");
        qRegisterMetaType<VirtualPaths>("VirtualPaths");
        qRegisterMetaType<QSet<VirtualPath>>();
        // Qt refuses a converter for a pair of types that already has one and prints a warning, so
        // this has to run only once.
        registerNamedSet<KeywordPaths>("KeywordPaths");
        registerNamedSet<CollectionPaths>("CollectionPaths");
        qRegisterMetaType<VirtualPathList>("VirtualPathList");
        return true;
    }();
    Q_UNUSED(registered);
}
