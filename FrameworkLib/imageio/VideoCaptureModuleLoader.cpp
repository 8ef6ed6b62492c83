/*
 * Builds a short list of paths from the running program's own location, opens the first that is a
 * regular file and asks its entry point for the module object. The outcome is kept in a
 * function-local static, null included, so a failed search is not repeated and its log line
 * appears once.
 */
#include "VideoCaptureModuleLoader.h"
#include "LogToConsole.h"
#include "VideoCaptureModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace {

const char kModuleFile[] = "lumivane-video-capture.so";

// The places the module may be, most likely first.
QStringList candidatePaths()
{
    QStringList paths;
    // Resolves the symlink to the real executable; empty when that fails, which leaves no
    // candidates.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return paths;
    const QString programFolder = QFileInfo(program).path();
    // For /opt/app/bin/tool this gives /opt/app/lib/lumivane/modules/ plus the file name.
    paths << QDir::cleanPath(programFolder + QStringLiteral("/../lib/lumivane/modules/") + QLatin1String(kModuleFile));
    // Test programs and benchmarks sit at other depths of the build tree;
    // only a program inside that tree looks there.
    const QString buildTree = QFileInfo(QStringLiteral(LV_BUILD_TREE)).canonicalFilePath();
    // The added slash keeps a sibling such as /src/build2/tool from matching the tree /src/build.
    if (!buildTree.isEmpty() && program.startsWith(buildTree + QLatin1Char('/')))
        paths << buildTree + QStringLiteral("/lib/lumivane/modules/") + QLatin1String(kModuleFile);
    return paths;
}

const VideoCaptureModule* load()
{
    const QStringList paths = candidatePaths();
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        // RTLD_NOW makes an unresolved function fail here, with a reason to log, instead of at a
        // later call.
        void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            LogToConsole(QStringLiteral("Video capture module %1 did not load (%2): videos cannot be read")
                             .arg(path, QString::fromLocal8Bit(why ? why : "no reason given")));
            // A file that exists but does not load ends the search; later candidates are not
            // tried.
            return nullptr;
        }
        // Never unloaded: its libraries start threads and keep statics.
        const auto entry = reinterpret_cast<VideoCaptureModuleEntry>(::dlsym(handle, LV_VIDEO_CAPTURE_MODULE_ENTRY));
        const VideoCaptureModule* module = entry ? entry() : nullptr;
        if (!module)
            LogToConsole(QStringLiteral("Video capture module %1 has no entry point: videos cannot be read").arg(path));
        return module;
    }
    LogToConsole(QStringLiteral("Video capture module not found (looked for %1): videos cannot be read")
                     .arg(paths.isEmpty() ? QLatin1String(kModuleFile) : paths.join(QStringLiteral(", "))));
    return nullptr;
}

} // namespace

const VideoCaptureModule* VideoCaptureModuleLoader::module()
{
    static const VideoCaptureModule* const loaded = load();
    return loaded;
}
