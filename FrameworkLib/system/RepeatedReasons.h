#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// Keeps a log readable over thousands of files that fail alike (a folder of
// 50,000 empty files): the first files of each reason are named on lines of
// their own, the rest are counted, and the count goes to the log at each
// power of ten (100, 1,000, ...) and when the caller summarises (at the end
// of a scan or a batch). Any thread.
class RepeatedReasons
{
public:
    static constexpr int kNamedPerReason = 10;

    // `what` follows the count on a summary line, the reason after it:
    // "1,000 files cannot be read: the file is empty (...)".
    explicit RepeatedReasons(const QString& what);

    // Whether this file of `reason` is one to name on a line of its own;
    // false when it is counted instead (a milestone is logged then).
    bool note(const QString& reason);

    // Logs, for each reason with files counted since its last count in the
    // log, how many there are. The counts go on: a file of a reason met
    // later is counted, not named.
    void summarise();

private:
    struct Count
    {
        qint64 files = 0;
        qint64 logged = 0;
    };
    void logCount(const QString& reason, Count& count);

    const QString what_;
    QMutex mutex_;
    QHash<QString, Count> counts_;
};
