#pragma once

#include "IMutex.h"
#include "IPCOpenMode.h"

#include <memory>
#include <semaphore.h>
#include <string>

class IPCMemoryBuffer;

// An inter-process lock: a POSIX named semaphore of value 1, mode 0600.
// A peer that dies holding it never releases it, so lock() waits at most
// lockTimeoutMs() and then throws std::runtime_error instead of hanging.
//
// Semaphores live in a folder every user shares, where a name anyone can
// work out could be taken first by another user to lock us out. So the
// semaphore gets a name of its own with a random part ("bfipc", the
// creator's process id, "_" and 16 hex digits), and the lock's name is that
// of a small shared file in the channel's private folder that holds the
// semaphore's name (payload: the name, zero-terminated).
class NamedMutex : public IMutex
{
public:
    static constexpr int DefaultLockTimeoutMs = 10000;

    // Creates the semaphore under a fresh name (another is tried while the
    // name is taken) and the file that names it, and owns both. Throws
    // std::runtime_error "Cannot create mutex <errno> <text>".
    NamedMutex(IPCCreateOnlyTag, const std::string& name);
    // Opens the peer's semaphore through its name file; the semaphore must
    // belong to us and be 0600. Throws std::runtime_error
    // "Cannot open mutex <errno> <text>".
    NamedMutex(IPCOpenOnlyTag, const std::string& name);
    ~NamedMutex() override;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Throws std::runtime_error ("Timed out waiting for mutex <name>") when
    // the lock is not had within lockTimeoutMs().
    void lock() override;
    void unlock() override;
    // Answers false when the lock was not had within ms milliseconds.
    bool timedLock(int ms);

    int lockTimeoutMs() const { return m_lockTimeoutMs; }
    void setLockTimeoutMs(int ms) { m_lockTimeoutMs = ms; }

    const std::string& name() const { return m_name; }
    const std::string& semaphoreName() const { return m_semaphoreName; }
    // Whether name has the form this class gives its semaphores.
    static bool isSemaphoreName(const std::string& name);
    bool isOwner() const { return m_owner; }
    // The owner removes the semaphore and its name file when destroyed.
    void setOwnership(bool owner);

private:
    void release();

    sem_t* m_semaphore = nullptr;
    std::string m_name;
    std::string m_semaphoreName;
    // The semaphore's file, held while we use it (ChannelLeftovers).
    int m_held = -1;
    std::unique_ptr<IPCMemoryBuffer> m_nameFile;
    bool m_owner = false;
    int m_lockTimeoutMs = DefaultLockTimeoutMs;
};
