#pragma once

#include <QString>
#include <QStringList>

// Runs one desktop tool as the current user, by absolute path or by name in
// PATH, with an argument list (never through a shell), and says whether it
// ended by itself with exit status 0.
class ToolRun
{
public:
    static constexpr int kTimeoutMs = 60000;

    ToolRun(const QString& program, const QStringList& arguments);

    bool run();

    // "update-mime-database exited with status 1: <its error output>", or
    // that it could not be started, crashed or took too long.
    QString failure() const { return failure_; }
    QString describe() const;

private:
    QString program_;
    QStringList arguments_;
    QString failure_;
};
