#pragma once

#include "IMutex.h"
#include "IPCOpenMode.h"

#include <semaphore.h>
#include <string>

// An inter-process lock: a POSIX named semaphore of value 1, mode 0600.
// A peer that dies holding it never releases it, so lock() waits at most
// lockTimeoutMs() and then throws std::runtime_error instead of hanging.
class NamedMutex : public IMutex
{
public:
    static constexpr int DefaultLockTimeoutMs = 10000;

    // Creates the semaphore (a stale one of the same name is removed first)
    // and owns it. Throws std::runtime_error "Cannot create mutex <errno> <text>".
    NamedMutex(IPCCreateOnlyTag, const std::string& name);
    // Opens the peer's semaphore, which must belong to us and be 0600.
    // Throws std::runtime_error "Cannot open mutex <errno> <text>".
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
    bool isOwner() const { return m_owner; }
    // The owner unlinks the name when destroyed.
    void setOwnership(bool owner) { m_owner = owner; }

private:
    sem_t* m_semaphore = nullptr;
    std::string m_name;
    bool m_owner = false;
    int m_lockTimeoutMs = DefaultLockTimeoutMs;
};
