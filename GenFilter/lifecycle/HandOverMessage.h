#pragma once

#include <QByteArray>
#include <QStringList>

// What a second start of the program hands to the running one: the folder
// or files it was given, as absolute paths (none to bring the window to the
// front only). On the wire: the line "LVHANDOVER1 <size>\n", then <size>
// bytes of paths, each in the file system's encoding and ended by a NUL byte.
class HandOverMessage
{
public:
    enum class State
    {
        Complete,    // the paths are read
        Incomplete,  // more bytes are needed
        Invalid      // no message of this form; the connection goes
    };

    // The largest list of paths a message carries.
    static constexpr int kMaxPayload = 1 << 20;
    // The running program's answers, one line each.
    static constexpr const char* kTaken = "taken\n";
    static constexpr const char* kRefused = "refused\n";

    static QByteArray encode(const QStringList& paths);
    // Reads the bytes received so far; the paths when Complete.
    static State decode(const QByteArray& bytes, QStringList* paths);
};
