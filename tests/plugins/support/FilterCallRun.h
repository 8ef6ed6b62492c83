#pragma once

#include "GpuDetectionOff.h"
#include "ParameterBytes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

// One run of the fake filter host in a home and runtime folder of its own,
// with the plug-in's application named by the environment.
class FilterCallRun
{
public:
    FilterCallRun()
    {
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), root.path() + QStringLiteral("/state"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        GpuDetectionOff::inConfigFolder(root.path() + QStringLiteral("/config"));
    }

    static QString program(const QString& name)
    {
        // Beside the test executable (no application object is needed).
        return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).dir().filePath(QStringLiteral("plugins_") + name);
    }
    static QString module(const QString& name) { return QStringLiteral(LV_PLUGIN_MODULES "/") + name; }
    QString file(const QString& name) const { return QDir(root.path()).filePath(name); }

    // The Lumivane plug-in against the scripted application in mode.
    void useScripted(const QString& mode)
    {
        env.insert(QStringLiteral("LV_LUMIVANE_PLUGIN_APPLICATION"), program(QStringLiteral("ScriptedApplication")));
        env.insert(QStringLiteral("LV_SCRIPTED_MODE"), mode);
    }

    // The Amplon plug-in against the scripted application in the older
    // pair's numbering.
    void useScriptedOlderPair(const QString& mode)
    {
        env.insert(QStringLiteral("LV_AMPLON_PLUGIN_APPLICATION"), program(QStringLiteral("ScriptedApplication")));
        env.insert(QStringLiteral("LV_SCRIPTED_MODE"), mode);
        env.insert(QStringLiteral("LV_SCRIPTED_NUMBERING"), QStringLiteral("older"));
    }

    // Runs the host to its end (or kills it after limitMs); its output lines
    // (standard output and error).
    QStringList run(const QStringList& arguments, int limitMs = 60000)
    {
        QProcess host;
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(program(QStringLiteral("FakeFilterHost")), arguments);
        host.waitForStarted();
        finished = host.waitForFinished(limitMs);
        if (!finished)
        {
            host.kill();
            host.waitForFinished(5000);
        }
        lines = QString::fromUtf8(host.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines;
    }

    QStringList starting(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : lines)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

    // The ids of the applications that announced themselves ("app PID").
    std::vector<int> applications() const
    {
        std::vector<int> pids;
        for (const QString& line : starting(QStringLiteral("app ")))
            if (line.section(QLatin1Char(' '), 1, 1).toInt() > 0)
                pids.push_back(line.section(QLatin1Char(' '), 1, 1).toInt());
        return pids;
    }

    // The host's stored parameters as a file for its params= option.
    static bool writeParameters(const QString& path, const hostplugin::ParameterMap& map)
    {
        const std::vector<uint8_t> bytes = hostplugin::ParameterBytes::flatten(map);
        QFile out(path);
        return out.open(QIODevice::WriteOnly) &&
               out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
    }

    static bool gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    // Ended: no such process, or one that only waits to be reaped (an
    // orphan's new parent may never reap it).
    static bool ended(int pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        return close < 0 || line.mid(close + 2, 1) == "Z" || line.mid(close + 2, 1) == "X";
    }

    // The processes whose parent is pid.
    static std::vector<int> childrenOf(qint64 pid)
    {
        std::vector<int> children;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
        {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (entry.toInt() <= 0 || !stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1 && rest[1].toLongLong() == pid)
                children.push_back(entry.toInt());
        }
        return children;
    }

    // The processor time (user and system, in clock ticks) the main thread
    // of pid has used; -1 once it is gone.
    static qint64 mainThreadTicks(int pid)
    {
        QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return rest.size() > 12 ? rest[11].toLongLong() + rest[12].toLongLong() : -1;
    }

    // Waits up to ms until the main thread of pid has been quiet (busy less
    // than a tenth of the time) for two seconds running, as a program's is
    // once its window is built and waits for the user; building it takes
    // many times longer under a sanitizer.
    static bool waitUntilQuiet(int pid, int ms)
    {
        const qint64 tick = ::sysconf(_SC_CLK_TCK);
        QElapsedTimer waited;
        waited.start();
        int quietSeconds = 0;
        qint64 before = mainThreadTicks(pid);
        while (before >= 0 && waited.elapsed() < ms)
        {
            QThread::msleep(1000);
            const qint64 now = mainThreadTicks(pid);
            if (now < 0)
                return false;
            quietSeconds = (now - before) * 10 < tick ? quietSeconds + 1 : 0;
            if (quietSeconds == 2)
                return true;
            before = now;
        }
        return false;
    }

    // The channel semaphores a process made (named after its process id),
    // wherever they are.
    static QStringList semaphoresOf(int pid)
    {
        const QString made = QStringLiteral("sem.bfipc%1_").arg(pid);
        const QString queueLock = QStringLiteral("%1_mutex").arg(pid);
        QStringList found;
        for (const QString& name : QDir(QStringLiteral("/dev/shm")).entryList(QDir::Files | QDir::System))
            if (name.startsWith(made) || (name.startsWith(QLatin1String("sem.bfipc")) && name.endsWith(queueLock)))
                found << name;
        return found;
    }

    // Waits up to ms for done() to hold.
    template <class Done>
    static bool waitFor(Done done, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done())
        {
            if (waited.elapsed() > ms)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Files left in the channel's shared folder.
    QStringList sharedFiles() const
    {
        return QDir(runtime.path() + QStringLiteral("/com.lumivane.x7")).entryList(QDir::Files | QDir::System);
    }

    // The layer the host wrote: width, height, planes, bytes and the samples.
    struct Layer
    {
        int width = 0, height = 0, planes = 0, bytes = 0;
        QByteArray samples;
        double sample(int x, int y, int c) const
        {
            const std::size_t at = ((std::size_t(y) * width + x) * planes + c) * bytes;
            if (bytes == 1)
                return uint8_t(samples[int(at)]);
            uint16_t v = 0;
            std::memcpy(&v, samples.constData() + at, 2);
            return v;
        }
    };
    Layer layer(const QString& name) const
    {
        Layer l;
        QFile in(file(name));
        if (!in.open(QIODevice::ReadOnly))
            return l;
        const QList<QByteArray> head = in.readLine().trimmed().split(' ');
        if (head.size() == 5)
        {
            l.width = head[1].toInt();
            l.height = head[2].toInt();
            l.planes = head[3].toInt();
            l.bytes = head[4].toInt();
        }
        l.samples = in.readAll();
        return l;
    }

    // Waits for a visible window whose name matches title on display, gives
    // it the focus and presses keys there (xdotool); false without one.
    static bool pressInWindow(const QString& display, const QString& title, const QString& keys)
    {
        QProcessEnvironment toolEnv = QProcessEnvironment::systemEnvironment();
        toolEnv.insert(QStringLiteral("DISPLAY"), display);
        QProcess tool;
        tool.setProcessEnvironment(toolEnv);
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                               QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
        if (!tool.waitForFinished(60000))
        {
            tool.kill();
            tool.waitForFinished();
            return false;
        }
        const QString window = QString::fromLatin1(tool.readAllStandardOutput()).split(QLatin1Char('\n')).first().trimmed();
        if (window.isEmpty())
            return false;
        // The window's first paint before the keys.
        QThread::msleep(500);
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        tool.waitForFinished(10000);
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
        return tool.waitForFinished(10000) && tool.exitCode() == 0;
    }

    // The host's gradient (see the fake host): 5 % .. 50 % of the range from
    // left to right, channel c scaled by 1 - 0.2 c.
    static double gradient(int x, int width, int c, double range)
    {
        return std::floor(range * (0.05 + 0.45 * double(x) / double(width - 1)) * (1.0 - 0.2 * c) + 0.5);
    }

    QTemporaryDir root;
    QTemporaryDir runtime;
    QProcessEnvironment env;
    QStringList lines;
    bool finished = false;
};
