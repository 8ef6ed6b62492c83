// Encoded virtual paths (read from the catalog, sidecars, command files and
// the collections file) and the texts users type into keyword and
// collection fields. Every parse must give a path whose encoded text reads
// back to itself, a hash that agrees with its text, and paths a preset can
// hold without breaking its tree.
#include "FuzzSupport.h"

#include "VirtualPath.h"
#include "VirtualPathsPreset.h"

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkPath(const VirtualPath& path)
{
    const VirtualPath again(path.toString());
    if (path.isValid())
        check(again.toString() == path.toString());
    check(path.hash() == (path.isValid() ? qHash(path.toString(), 0) : 0u));
    check(path.parent().isNull() || path.parent().schemeType() == path.schemeType());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    const VirtualPath parsed(text);
    checkPath(parsed);

    VirtualPathsPreset preset(VirtualPath::KeywordScheme, QString());
    for (const VirtualPath& typed : VirtualPath::parseList(VirtualPath::KeywordScheme, text)) {
        checkPath(typed);
        check(VirtualPath(typed.toString()) == typed);
        // The display form escapes ">" as "&#x3e"; a level that holds that
        // text itself cannot come back from it.
        if (!text.contains(QStringLiteral("&#x3e")))
            check(VirtualPath::fromDisplayString(typed.displayString(), VirtualPath::KeywordScheme) == typed);
        preset.add(typed);
    }
    preset.add(VirtualPath(VirtualPath::KeywordScheme, parsed.fragments()));
    for (const VirtualPath& stored : preset.paths()) {
        check(!stored.isEmpty());
        if (stored.fragments().size() > 1)
            check(preset.contains(stored.parent()));
    }
    const VirtualPath folder = VirtualPath::parseFolder(text);
    checkPath(folder);
    check(VirtualPath(folder.toString()).toFolder() == folder.toFolder());
    return 0;
}
