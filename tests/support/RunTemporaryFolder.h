#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// One temporary folder for a whole test process and the processes it starts
// (the children of death tests, which run the binary again, included): the
// first process makes it in the temporary folder and removes it when it
// ends, after the objects that still write settings while the process
// winds down; its children find it through the environment. Homes, settings
// and runtime folders of the tests live inside it, so that a run leaves
// nothing behind in the temporary folder.
class RunTemporaryFolder
{
public:
    static QString path()
    {
        static const QString folder = make();
        return folder;
    }

    // A private (0700) runtime folder inside it, as XDG_RUNTIME_DIR must be.
    static QString runtimeFolder()
    {
        const QString runtime = path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        return runtime;
    }

private:
    static constexpr const char* kVariable = "LV_TEST_RUN_FOLDER";

    // The folder this process made and its id; never destroyed, since the
    // removal runs while the process's statics are being destroyed.
    struct Owned
    {
        std::string folder;
        pid_t pid = 0;
    };
    static Owned& owned()
    {
        static Owned* value = new Owned;
        return *value;
    }

    static QString make()
    {
        const QByteArray inherited = qgetenv(kVariable);
        if (!inherited.isEmpty() && QDir(QString::fromLocal8Bit(inherited)).exists())
            return QString::fromLocal8Bit(inherited);
        std::string pattern = QFile::encodeName(QDir::tempPath()).toStdString() + "/lv-test-XXXXXX";
        if (!::mkdtemp(&pattern[0]))
            return QDir::tempPath();
        const QString folder = QFile::decodeName(pattern.c_str());
        qputenv(kVariable, pattern.c_str());
        // The OpenCL runtime fixes its kernel cache under the home it first
        // sees; a test's own home goes with the test, so the cache lives
        // in the run's folder instead (as scripts/test sets it).
        if (qEnvironmentVariableIsEmpty("POCL_CACHE_DIR"))
            qputenv("POCL_CACHE_DIR", (pattern + "/pocl-cache").c_str());
        owned().folder = pattern;
        owned().pid = ::getpid();
        // Registered now, so it runs after the statics that later code makes
        // are destroyed; a forked child that exits leaves the folder alone.
        std::atexit([] {
            if (::getpid() == owned().pid)
                QDir(QFile::decodeName(owned().folder.c_str())).removeRecursively();
        });
        return folder;
    }
};
