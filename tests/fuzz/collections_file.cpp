// The collections manager's file ("CollectionManager.json", written by any
// version or by hand): read at start, where every entry that is not a
// usable path is skipped and a file that is not a JSON object is kept aside;
// what was read must be written back and read again to the same collections.
#include "FuzzSupport.h"

#include "CollectionManager.h"
#include "VirtualPathsPoolPrivate.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize<QApplication>();
    // The shortcut manager keeps the first manager's action for the process.
    FuzzSupport::withoutLeakChecks([] { CollectionManager first(FuzzSupport::privateFolder().path(), nullptr); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = FuzzSupport::privateFolder().path();
    VirtualPathsPoolPrivate::reset();
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("CollectionManager.json*") }, QDir::Files))
        QFile::remove(QDir(folder).filePath(name));
    FuzzSupport::inputFile(data, size, QStringLiteral("CollectionManager.json"));

    VirtualPathList plain;
    QSet<VirtualPath> smart;
    {
        CollectionManager manager(folder, nullptr);
        plain = manager.collections();
        smart = manager.smartCollections();
        for (const VirtualPath& path : plain)
            check(path.isValid() && !path.isEmpty() && path.schemeType() == VirtualPath::CollectionScheme);
        for (const VirtualPath& path : smart)
            check(CollectionManager::isSmart(path));
    }
    VirtualPathsPoolPrivate::reset();
    CollectionManager again(folder, nullptr);
    check(again.collections() == plain);
    check(again.smartCollections() == smart);
    VirtualPathsPoolPrivate::reset();
    return 0;
}
