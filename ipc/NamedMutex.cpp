#include "NamedMutex.h"

#include "IPCNameRules.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace
{

std::string errorText(const char* what, int error)
{
    return std::string(what) + std::to_string(error) + " " + std::strerror(error);
}

// Linux keeps named semaphores as files in /dev/shm, a folder every user
// shares; one that someone else made must not be used.
bool semaphoreIsPrivate(const std::string& name)
{
    struct stat st;
    if (::stat(("/dev/shm/sem." + name).c_str(), &st) != 0)
        return true; // another layout: nothing to check
    return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

NamedMutex::NamedMutex(IPCCreateOnlyTag, const std::string& name) : m_name(name)
{
    if (!IPCNameRules::isValidObjectName(name))
        throw std::runtime_error(errorText("Cannot create mutex ", EINVAL));
    const std::string semName = "/" + name;
    // A semaphore left by a crashed run may be stuck at 0.
    ::sem_unlink(semName.c_str());
    m_semaphore = ::sem_open(semName.c_str(), O_CREAT | O_EXCL, 0600, 1);
    if (m_semaphore == SEM_FAILED)
    {
        const int error = errno;
        m_semaphore = nullptr;
        ::sem_unlink(semName.c_str());
        throw std::runtime_error(errorText("Cannot create mutex ", error));
    }
    m_owner = true;
}

NamedMutex::NamedMutex(IPCOpenOnlyTag, const std::string& name) : m_name(name)
{
    if (!IPCNameRules::isValidObjectName(name))
        throw std::runtime_error(errorText("Cannot open mutex ", EINVAL));
    m_semaphore = ::sem_open(("/" + name).c_str(), 0);
    if (m_semaphore == SEM_FAILED)
    {
        const int error = errno;
        m_semaphore = nullptr;
        throw std::runtime_error(errorText("Cannot open mutex ", error));
    }
    if (!semaphoreIsPrivate(name))
    {
        ::sem_close(m_semaphore);
        m_semaphore = nullptr;
        throw std::runtime_error(errorText("Cannot open mutex ", EACCES));
    }
}

NamedMutex::~NamedMutex()
{
    if (m_owner)
        ::sem_unlink(("/" + m_name).c_str());
    if (m_semaphore)
        ::sem_close(m_semaphore);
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
    if (ms <= 0)
        return ::sem_trywait(m_semaphore) == 0;
    struct timespec deadline;
    ::clock_gettime(CLOCK_REALTIME, &deadline);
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
        if (errno == EINTR)
            continue;
        if (errno == ETIMEDOUT)
            return false;
        throw std::runtime_error(errorText("Cannot lock mutex ", errno));
    }
}
