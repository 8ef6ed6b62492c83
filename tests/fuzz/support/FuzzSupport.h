#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define LV_FUZZ_HAS_LSAN 1
#endif
#endif

// What the fuzz targets share: a Qt application object for the readers that
// use Qt's machinery, a private settings folder so that nothing a target
// does reaches the user's own, and a file in a private folder (in memory
// when /dev/shm exists) for readers that only read paths.
namespace FuzzSupport
{

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

inline QTemporaryDir& privateFolder()
{
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/lumivane-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/lumivane-fuzz-XXXXXX"));
    return folder;
}

// Runs once-per-process set-up with leak checks off: what libraries keep for
// the life of the process the first time they are used (fontconfig's
// configuration behind the first font Qt makes, say) is no input's leak.
template <class Setup>
inline void withoutLeakChecks(Setup setup)
{
#ifdef LV_FUZZ_HAS_LSAN
    __lsan_disable();
#endif
    setup();
#ifdef LV_FUZZ_HAS_LSAN
    __lsan_enable();
#endif
}

// Points HOME and the XDG folders into the private folder.
inline void prepareEnvironment()
{
    const QString home = privateFolder().path();
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Once per process, before the first input. Targets whose parsers make
// actions or widgets pass QApplication.
template <class Application = QCoreApplication>
inline void initialize()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    prepareEnvironment();
    static int argc = 1;
    static char name[] = "lumivane-fuzz";
    static char* argv[] = {name, nullptr};
    // The platform plug-in keeps its screens and cursor until the process ends.
    withoutLeakChecks([] { static Application application(argc, argv); });
    QCoreApplication::setOrganizationName(QStringLiteral("LumivaneFuzz"));
    QCoreApplication::setApplicationName(QStringLiteral("LumivaneFuzz"));
}

// The input written to a file of the given name in the private folder.
inline QString inputFile(const uint8_t* data, size_t size, const QString& name)
{
    const QString path = privateFolder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    return path;
}

}  // namespace FuzzSupport
