#include "PrivilegedToolRun.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The statuses of the authorization, as the error values carry them.
constexpr int kStatusCancelled = -60006;
constexpr int kStatusDenied = -60005;
constexpr int kStatusCannotRun = -60031;

void setError(PrivilegedToolRun::Error* error, int status)
{
    if (error)
        *error = {PrivilegedToolRun::errorDomain(), PrivilegedToolRun::codeOf(status)};
}

// What the tool wrote after the helper's line; never null, so that an empty
// output tells apart from a run that did not happen.
QString output(const QByteArray& text)
{
    const QString tool = QString::fromUtf8(text.mid(PrivilegedToolRun::authorizedLine().size()));
    return tool.isNull() ? QStringLiteral("") : tool;
}

} // namespace

PrivilegedToolRun::PrivilegedToolRun(const QString& helper) : helper_(helper) {}

QString PrivilegedToolRun::stringByLaunching(const QString& tool, const QStringList& arguments, Error* error, bool wait)
{
    exitStatus_ = -1;
    if (error)
        *error = Error();
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty() || !QFile::exists(helper_)) {
        setError(error, kStatusCannotRun);
        return QString();
    }
    // The argument vector lives until the child has taken it.
    std::vector<QByteArray> words{QFile::encodeName(pkexec), QFile::encodeName(helper_), QFile::encodeName(tool)};
    for (const QString& argument : arguments)
        words.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) {
        setError(error, kStatusCannotRun);
        return QString();
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        setError(error, kStatusCannotRun);
        return QString();
    }
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray text;
    char piece[64];
    for (ssize_t n; (n = ::read(out[0], piece, sizeof piece)) != 0;) {
        if (n < 0)
            break;
        text.append(piece, int(n));
    }
    ::close(out[0]);

    // Without the helper's first line the rights were never had: pkexec
    // has ended, and its status says why.
    const bool authorized = text.startsWith(authorizedLine());
    if (authorized && !wait) {
        // The tool may run on; it is reaped when it ends.
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
        return output(text);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!authorized) {
        setError(error, code == 126 ? kStatusCancelled : code == 127 ? kStatusDenied : kStatusCannotRun);
        return QString();
    }
    exitStatus_ = code;
    return output(text);
}

void PrivilegedToolRun::authorizedLaunch(const QString& tool, const QStringList& arguments, Error* error, bool wait)
{
    stringByLaunching(tool, arguments, error, wait);
}
