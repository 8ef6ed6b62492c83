// Builds the lens profile database from the machine-wide lens data into the
// folder given: run by the build, which installs it as the program's factory
// copy. A first start copies it instead of building its own.
#include "LensProfileDatabase.h"
#include "LensProfileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make_factory_lens_profiles <folder>\n");
        return 2;
    }
    const QDir folder(arguments.at(1));
    const QString target = folder.filePath(QStringLiteral("LensProfiles.db"));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "make_factory_lens_profiles: cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }
    const QString source = LensProfileManager::systemLensDataFolder();
    if (source.isEmpty()) {
        // Without the data every first start builds its own (from nothing).
        QFile::remove(target);
        std::fprintf(stderr, "make_factory_lens_profiles: no machine-wide lens data; no factory copy made\n");
        return 0;
    }
    // Built beside the target, then moved over it whole.
    QTemporaryDir work(folder.filePath(QStringLiteral(".lens-XXXXXX")));
    if (!work.isValid()) {
        std::fprintf(stderr, "make_factory_lens_profiles: no work folder in %s\n", qPrintable(folder.path()));
        return 1;
    }
    bool built = false;
    {
        LensProfileManager manager(QStringLiteral("factory"));
        manager.setSourceFolder(source);
        manager.setUserFolder(work.filePath(QStringLiteral("no-user-profiles")));
        manager.initialize(work.path());
        manager.waitForInitialized();
        built = manager.shipped()->isUsable() &&
                manager.shipped()->getChecksum() == LensProfileManager::folderChecksum(source);
    }
    const QString made = work.filePath(QStringLiteral("LensProfiles.db"));
    if (!built || (QFile::exists(target) && !QFile::remove(target)) || !QFile::rename(made, target)) {
        std::fprintf(stderr, "make_factory_lens_profiles: the database from %s could not be made in %s\n",
                     qPrintable(source), qPrintable(target));
        return 1;
    }
    return 0;
}
