#pragma once

#include <string>

// What the channel accepts as names of its shared objects. Names reach us from
// the command line and from the peer's messages and end up in file and
// semaphore names, so only [A-Za-z0-9_] is allowed: no separators, no dots.
class IPCNameRules
{
public:
    // Longest accepted object name (queue names plus "_receivedCond" fit).
    static constexpr std::size_t MaxNameLength = 128;

    // Non-empty, at most MaxNameLength characters, only [A-Za-z0-9_].
    static bool isValidObjectName(const std::string& name);

    // A channel name as it may come from "-server:": a valid object name of
    // at most 64 characters.
    static bool isValidChannelName(const std::string& name);

    // A process id as it may come from "-clientpid:" or be put into a queue
    // name: decimal digits only, no sign, no blanks, 1 .. INT_MAX.
    // Returns false and leaves pid untouched when text is not one.
    static bool parseProcessId(const std::string& text, int& pid);
};
