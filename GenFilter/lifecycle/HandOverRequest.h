#pragma once

#include <QString>
#include <QStringList>

// A second start's side of the hand-over: sends its folder or files to the
// running program of the user over that program's socket and waits for the
// answer. Plain POSIX calls: it runs before any application object exists.
class HandOverRequest
{
public:
    enum class Answer
    {
        Taken,       // the running window has them and comes to the front
        Refused,     // the running program has no window to take them
        NoListener,  // nobody listens on the socket
        NoAnswer     // no answer within the time given
    };

    // paths: absolute, as the message carries them.
    static Answer send(const QString& socketPath, const QStringList& paths, int timeoutMs);
};
