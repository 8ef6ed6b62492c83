#pragma once

#include "ChildProcess.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// The desktop's opener for a test: an "xdg-open" first on PATH that notes
// what it was given in a file, and no session bus, so a file manager is
// reached through it; the programs started are collected. PATH, the bus and
// the start report are put back when it goes.
class RecordingOpener
{
public:
    RecordingOpener()
        : path_(qgetenv("PATH"))
        , bus_(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        QFile opener(tools_.filePath(QStringLiteral("xdg-open")));
        ready_ = opener.open(QIODevice::WriteOnly)
                 && opener.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(givenFile()).toUtf8()) > 0;
        opener.close();
        ready_ = ready_ && opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(tools_.path()) + ':' + path_);
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        starts().clear();
        ChildProcess::reportStartsTo([](const QString& line) { starts() << line; });
    }

    ~RecordingOpener()
    {
        ChildProcess::reportStartsTo(nullptr);
        qputenv("PATH", path_);
        if (bus_.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus_);
    }

    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    bool ready() const { return ready_ && tools_.isValid(); }
    // A folder of the test's own, which holds the opener.
    QString folder() const { return tools_.path(); }
    // Where the opener writes the arguments it was given, a line a call.
    QString givenFile() const { return tools_.filePath(QStringLiteral("given")); }
    // The lines the program's child processes reported as they started.
    static const QStringList& started() { return starts(); }

private:
    static QStringList& starts()
    {
        static QStringList lines;
        return lines;
    }

    QTemporaryDir tools_;
    QByteArray path_;
    QByteArray bus_;
    bool ready_ = false;
};
