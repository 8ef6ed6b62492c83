#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// A pkexec of a test's own, in a folder the test puts first on the PATH. It
// notes each call ("<program> <arguments>") in the file "calls" beside it,
// answers as the real one does when the password dialog is dismissed (mode
// "cancel": 126) or the user is not authorized ("refuse": 127), and in mode
// "run" runs its program as the calling user.
class StandInPkexec
{
public:
    explicit StandInPkexec(const QString& folder) : folder_(folder)
    {
        QDir().mkpath(folder_);
        QFile script(folder_ + "/pkexec");
        if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            script.write("#!/bin/sh\n"
                         "echo \"$*\" >> \"$(dirname \"$0\")/calls\"\n"
                         "case \"$(cat \"$(dirname \"$0\")/mode\")\" in\n"
                         "cancel) echo 'Error executing command as another user: Request dismissed' >&2; exit 126 ;;\n"
                         "refuse) echo 'Error executing command as another user: Not authorized' >&2; exit 127 ;;\n"
                         "esac\n"
                         "exec \"$@\"\n");
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setMode("run");
    }

    QString folder() const { return folder_; }

    void setMode(const QByteArray& mode) const
    {
        QFile file(folder_ + "/mode");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(mode);
    }

    QByteArray calls() const
    {
        QFile file(folder_ + "/calls");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString folder_;
};
