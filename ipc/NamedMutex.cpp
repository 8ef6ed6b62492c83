/*
 * Builds a lock between processes from a semaphore with a random name and a small shared file that
 * tells peers this name. The creating constructor makes the semaphore, holds its file, then
 * publishes the name; the opening one reads the name, checks its form, opens the semaphore and
 * checks its file. release() gives everything back, on a late failure as well as on destruction.
 * lock() goes through timedLock(), so a waiter gives up after its time-out.
 */
#include "NamedMutex.h"

#include "ChannelLeftovers.h"
#include "IPCMemoryBuffer.h"
#include "IPCNameRules.h"
#include "InterProcessException.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace
{

// Names tried before creation gives up; another user cannot guess them, so
// more than one is taken only by chance.
constexpr int CreateAttempts = 16;
// Payload of the name file: the longest semaphore name and its terminator.
constexpr int64_t NameFileSize = 64;

std::string errorText(const char* what, int error)
{
    return std::string(what) + std::to_string(error) + " " + std::strerror(error);
}

std::string freshSemaphoreName()
{
    uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != ssize_t(sizeof random))
        random = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
    return std::string(ChannelLeftovers::SemaphorePrefix) + std::to_string(::getpid()) + "_" + hex;
}

// The descriptor of the semaphore's file, held; -1 when it is gone.
int holdSemaphoreFile(const std::string& semaphoreName)
{
    const std::string path = ChannelLeftovers::semaphoreFile(semaphoreName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && !ChannelLeftovers::hold(fd, path))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Linux keeps named semaphores as files in /dev/shm, a folder every user
// shares; one that someone else made must not be used.
bool isPrivate(int fd)
{
    struct stat st;
    // Any group or other permission bit refuses the file: 0600 & 077 is 0, but 0640 & 077 leaves
    // 040.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

bool NamedMutex::isSemaphoreName(const std::string& name)
{
    const std::string prefix = ChannelLeftovers::SemaphorePrefix;
    const std::size_t separator = name.find('_');
    // A name passes only with digits between the prefix and the first underscore and 16 characters
    // after it: with the underscore at index 8, the length must be 25.
    if (name.compare(0, prefix.size(), prefix) != 0 || separator == std::string::npos ||
        separator == prefix.size() || name.size() != separator + 17)
        return false;
    const auto only = [&](std::size_t from, std::size_t to, const char* allowed) {
        return name.substr(from, to - from).find_first_not_of(allowed) == std::string::npos;
    };
    return only(prefix.size(), separator, "0123456789") && only(separator + 1, name.size(), "0123456789abcdef");
}

NamedMutex::NamedMutex(IPCCreateOnlyTag, const std::string& name) : m_name(name)
{
    if (!IPCNameRules::isValidObjectName(name))
        throw std::runtime_error(errorText("Cannot create mutex ", EINVAL));
    int error = EEXIST;
    // A taken name, or a semaphore whose file could not be held, leads to another attempt; any
    // other error ends the loop. The last error is the one reported.
    for (int attempt = 0; attempt < CreateAttempts && !m_semaphore; ++attempt)
    {
        const std::string candidate = freshSemaphoreName();
        // O_EXCL makes the call fail on an existing name instead of opening it, and the value 1
        // means the lock starts free.
        sem_t* semaphore = ::sem_open(("/" + candidate).c_str(), O_CREAT | O_EXCL, 0600, 1);
        if (semaphore == SEM_FAILED)
        {
            error = errno;
            if (error == EEXIST)
                continue;
            break;
        }
        const int held = holdSemaphoreFile(candidate);
        if (held < 0)
        {
            // A sweep took it for a leftover before we held it.
            ::sem_close(semaphore);
            error = ENOENT;
            continue;
        }
        // The fields are set only once the file is held, so an abandoned attempt leaves no trace
        // in them.
        m_semaphore = semaphore;
        m_semaphoreName = candidate;
        m_held = held;
    }
    if (!m_semaphore)
        throw std::runtime_error(errorText("Cannot create mutex ", error));
    // Set before the name file is made, so that release() also unlinks the semaphore if that step
    // fails.
    m_owner = true;
    try
    {
        m_nameFile = std::make_unique<IPCMemoryBuffer>(name, std::string(), NameFileSize, false);
        std::memcpy(m_nameFile->GetAddress(), m_semaphoreName.c_str(), m_semaphoreName.size() + 1);
    }
    catch (const InterProcessException&)
    {
        // The destructor does not run when a constructor throws, so the semaphore and its
        // descriptor are given back here.
        release();
        throw std::runtime_error(errorText("Cannot create mutex ", EIO));
    }
}

NamedMutex::NamedMutex(IPCOpenOnlyTag, const std::string& name) : m_name(name)
{
    if (!IPCNameRules::isValidObjectName(name))
        throw std::runtime_error(errorText("Cannot open mutex ", EINVAL));
    try
    {
        m_nameFile = std::make_unique<IPCMemoryBuffer>(false);
        m_nameFile->setCurrentName(name);
        m_nameFile->newBuffer();
    }
    catch (const InterProcessException&)
    {
        throw std::runtime_error(errorText("Cannot open mutex ", ENOENT));
    }
    // The peer wrote it; only a name of the semaphores' form is used.
    const char* text = static_cast<const char*>(m_nameFile->GetAddress());
    const std::string semaphoreName(text, ::strnlen(text, std::size_t(m_nameFile->GetSize())));
    if (!isSemaphoreName(semaphoreName))
        throw std::runtime_error(errorText("Cannot open mutex ", ENOENT));
    m_semaphore = ::sem_open(("/" + semaphoreName).c_str(), 0);
    if (m_semaphore == SEM_FAILED)
    {
        const int error = errno;
        m_semaphore = nullptr;
        throw std::runtime_error(errorText("Cannot open mutex ", error));
    }
    m_semaphoreName = semaphoreName;
    m_held = holdSemaphoreFile(semaphoreName);
    if (m_held < 0 || !isPrivate(m_held))
    {
        const int error = m_held < 0 ? ENOENT : EACCES;
        // m_owner is still false here, so this closes the peer's semaphore without unlinking it.
        release();
        throw std::runtime_error(errorText("Cannot open mutex ", error));
    }
}

NamedMutex::~NamedMutex()
{
    release();
}

void NamedMutex::release()
{
    // Unlinking removes only the name; peers that have the semaphore open can go on using it. The
    // fields are reset below, so a second call does nothing.
    if (m_owner && m_semaphore)
        ::sem_unlink(("/" + m_semaphoreName).c_str());
    if (m_semaphore)
        ::sem_close(m_semaphore);
    m_semaphore = nullptr;
    if (m_held >= 0)
        ::close(m_held);
    m_held = -1;
    m_nameFile.reset();
}

void NamedMutex::setOwnership(bool owner)
{
    m_owner = owner;
    if (m_nameFile)
        m_nameFile->setOwnership(owner);
}

void NamedMutex::lock()
{
    if (!timedLock(m_lockTimeoutMs))
        throw std::runtime_error("Timed out waiting for mutex " + m_name);
}

void NamedMutex::unlock()
{
    ::sem_post(m_semaphore);
}

bool NamedMutex::timedLock(int ms)
{
    // Zero or less means one try without waiting, so lock() with such a time-out throws at once if
    // the lock is taken.
    if (ms <= 0)
        return ::sem_trywait(m_semaphore) == 0;
    struct timespec deadline;
    ::clock_gettime(CLOCK_REALTIME, &deadline);
    // sem_timedwait takes an absolute time with tv_nsec below one second: 1500 ms from 10.6 s
    // gives 11 s and 1100000000 ns, carried to 12 s and 100000000 ns.
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += long(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;)
    {
        if (::sem_timedwait(m_semaphore, &deadline) == 0)
            return true;
        // A signal cut the wait short; the deadline is absolute, so trying again does not lengthen
        // it.
        if (errno == EINTR)
            continue;
        if (errno == ETIMEDOUT)
            return false;
        throw std::runtime_error(errorText("Cannot lock mutex ", errno));
    }
}
