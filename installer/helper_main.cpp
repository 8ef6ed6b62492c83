// The installer's privileged helper, the one program its polkit action lets
// pkexec run as root:
//
//     pkexec <prefix>/lib/lumivane/InstallerHelper FORM ARGUMENT...
//
// It writes the line "LumivaneHelperAuthorized" on its standard output first,
// so that its caller knows the rights were granted, then checks the request
// against the install record of the run it was started for
// (PrivilegedRequest) and runs its steps, one after the other: a system tool,
// or one of its own operations on a listed path, which follow no link
// (NoFollowFiles). It stops at the first that fails, whose exit status
// becomes its own (1 for its own operations, with why on standard output);
// removals all have their turn, and one that failed makes the status 1. A
// refused request is said on standard output and ends with exit code 64,
// before anything is done.

#include "HelperCaller.h"
#include "NoFollowFiles.h"
#include "PrivilegedRequest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRefused = 64;
constexpr int kCannotRun = 65;

// The prefix the helper lies in: <prefix>/lib/lumivane/InstallerHelper.
QString ownPrefix()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return self.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(self).path() + QStringLiteral("/../.."));
}

constexpr int kStepFailed = 1;

// One of the helper's own operations; false with why.
bool doStep(const PrivilegedRequest::Step& step, QString* why)
{
    using Action = PrivilegedRequest::Step::Action;
    switch (step.action) {
    case Action::MakeFolder:
        return NoFollowFiles::makeFolder(step.path, why);
    case Action::CopyFile:
        return NoFollowFiles::copyFile(step.source, step.path, step.checksum, why);
    case Action::CopyLink:
        return NoFollowFiles::copyLink(step.source, step.path, why);
    case Action::RemoveFile:
        return NoFollowFiles::removeFile(step.path, step.checksum, why);
    case Action::RemoveEntry:
        return NoFollowFiles::removeEntry(step.path, why);
    case Action::Run:
        break;
    }
    return false;
}

int runStep(const PrivilegedRequest::Step& step)
{
    std::vector<QByteArray> words{QFile::encodeName(step.tool)};
    for (const QString& argument : step.arguments)
        words.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0)
        return kCannotRun;
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(kCannotRun);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kCannotRun;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    std::fputs("LumivaneHelperAuthorized\n", stdout);
    // What it makes is writable by root alone, whatever umask it was given.
    ::umask(022);
    const PrivilegedRequest request = PrivilegedRequest::check(arguments, ownPrefix(), ::geteuid(),
                                                               HelperCaller::fromEnvironment());
    if (!request.allowed()) {
        std::printf("InstallerHelper: refused: %s\n", request.refusal().toLocal8Bit().constData());
        return kRefused;
    }
    using Action = PrivilegedRequest::Step::Action;
    int removals = 0;
    for (const PrivilegedRequest::Step& step : request.steps()) {
        if (step.action != Action::Run) {
            QString why;
            if (doStep(step, &why))
                continue;
            std::printf("InstallerHelper: %s\n", why.toLocal8Bit().constData());
            // What is left of a removal is judged by the caller; the rest goes on.
            if (step.action != Action::RemoveFile && step.action != Action::RemoveEntry)
                return kStepFailed;
            removals = kStepFailed;
            continue;
        }
        const int status = runStep(step);
        if (status != 0) {
            std::printf("InstallerHelper: %s exited with status %d\n", step.tool.toLocal8Bit().constData(), status);
            return status;
        }
    }
    return removals;
}
