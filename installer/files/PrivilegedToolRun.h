#pragma once

#include <QString>
#include <QStringList>

// Runs one system tool with administrator rights: through pkexec (polkit),
// which asks for an administrator's password as the action file
// com.lumivanesoftware.installer.policy says, and the installer's one
// privileged helper, which runs the tool when it is one it allows:
//
//     pkexec <helper> <tool> <arguments...>
//
// Everything the tool writes on its standard output is read, in order, to
// its end. A run that could not be started or authorized is an error value
// whose code is the authorization status truncated to a signed 16-bit value:
// the user dismissing the password dialog (pkexec's 126, status -60006)
// gives 5530, a refused authorization (pkexec's 127, status -60005) 5531, a
// helper or pkexec that cannot be run (-60031) 5505. Codes 5530 to 5540 are
// fatal to an install. A tool that runs but fails is told by its exit status.
class PrivilegedToolRun
{
public:
    static constexpr int kCancelled = 5530;
    static constexpr int kRefused = 5531;
    static constexpr int kCannotRun = 5505;

    struct Error {
        QString domain;
        int code = 0;
    };

    // The helper is the absolute path of the installer's helper program.
    explicit PrivilegedToolRun(const QString& helper);

    // The tool's standard output; a null string (and the error) when the
    // run could not be started or authorized. With wait, it also waits for
    // the tool's end; otherwise it returns once the tool closed its output.
    QString stringByLaunching(const QString& tool, const QStringList& arguments, Error* error, bool wait);
    // The same without keeping the output.
    void authorizedLaunch(const QString& tool, const QStringList& arguments, Error* error, bool wait);

    // The tool's exit status after a waited run (-1 when not known).
    int exitStatus() const { return exitStatus_; }

    static QString errorDomain() { return QStringLiteral("com.lumivanesoftware.installer.PrivilegedToolRun"); }
    // A system status as the error code carries it.
    static int codeOf(int status) { return static_cast<qint16>(status); }
    static bool isFatal(int code) { return code >= 5530 && code <= 5540; }
    // The line the helper writes first, once it runs with the rights.
    static QByteArray authorizedLine() { return QByteArrayLiteral("LumivaneHelperAuthorized\n"); }

private:
    QString helper_;
    int exitStatus_ = -1;
};
