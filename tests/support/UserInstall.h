#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// A user's home of the test's own, with ~/.local (bin, lib, share) and
// ~/.config as a real home has them, the XDG variables pointing there, and
// the programs run as that user: as an unprivileged user through setpriv
// when the tests run as root (as CI does), as the tests' own user otherwise.
class UserInstall
{
public:
    static constexpr uid_t kUnprivileged = 65534;

    struct Run {
        int code = -1;
        QByteArray out;
        QByteArray err;
        double seconds = 0;
    };

    // Prepared: ~/.local with bin, lib and share, and ~/.config, as a
    // desktop session leaves them. Bare: ~/.config only, as a new account's
    // home is before anything was installed for it. Empty: neither, as an
    // account that never had a desktop session.
    enum class Home { Prepared, Bare, Empty };

    explicit UserInstall(Home kind = Home::Prepared)
    {
        root_ = QFileInfo(dir_.path()).canonicalFilePath();
        home_ = root_ + "/home";
        QDir().mkpath(kind == Home::Empty ? home_ : home_ + "/.config");
        if (kind == Home::Prepared)
            for (const char* folder : {"/home/.local/bin", "/home/.local/lib", "/home/.local/share"})
                QDir().mkpath(root_ + folder);
        QDir().mkpath(root_ + "/runtime");
        ::chmod(QFile::encodeName(root_ + "/runtime").constData(), 0700);
        giveToUser();
    }

    bool asRoot() const { return ::geteuid() == 0; }
    // Programs run from now on see no display server and no Qt platform, as
    // on a machine without a desktop (a console or an ssh session).
    void takeAwayDisplay() { withDisplay_ = false; }
    QString root() const { return root_; }
    QString home() const { return home_; }
    QString prefix() const { return home_ + "/.local"; }
    QString config() const { return home_ + "/.config"; }

    // Everything below the root becomes the user's (after a test wrote there as root).
    void giveToUser() const
    {
        if (!asRoot())
            return;
        QStringList paths{root_};
        QDirIterator it(root_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        for (const QString& path : paths)
            ::lchown(QFile::encodeName(path).constData(), kUnprivileged, kUnprivileged);
    }

    QProcessEnvironment environment(const QString& extraPath = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_);
        env.insert("XDG_DATA_HOME", prefix() + "/share");
        env.insert("XDG_CONFIG_HOME", config());
        env.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
        env.insert("XDG_RUNTIME_DIR", root_ + "/runtime");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!withDisplay_)
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(name);
        env.remove("XDG_CURRENT_DESKTOP");
        if (!extraPath.isEmpty())
            env.insert("PATH", extraPath + ":" + env.value("PATH"));
        return env;
    }

    // Runs a program as the user; `asThisUser` keeps root's own identity
    // (for the refusals).
    Run run(const QString& program, const QStringList& arguments, const QString& extraPath = QString(),
            bool asThisUser = false) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(extraPath));
        process.setWorkingDirectory(root_);
        QElapsedTimer clock;
        clock.start();
        if (asRoot() && !asThisUser)
            process.start(QStandardPaths::findExecutable("setpriv"),
                          QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + arguments);
        else
            process.start(program, arguments);
        Run result;
        if (!process.waitForFinished(120000))
            return result;
        result.seconds = clock.nsecsElapsed() / 1e9;
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // Every entry below the root, relative to it, sorted.
    QStringList tree() const
    {
        QStringList found;
        QDirIterator it(root_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(root_.size());
        found.sort();
        return found;
    }

private:
    QTemporaryDir dir_;
    QString root_;
    QString home_;
    bool withDisplay_ = true;
};
