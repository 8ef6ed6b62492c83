#include "IPCMemoryBuffer.h"

#include "ChannelLeftovers.h"
#include "IPCGetSharedMemoryDir.h"
#include "IPCNameRules.h"
#include "InterProcessException.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

IPCMemoryBuffer::IPCMemoryBuffer(const std::string& name, const std::string& suffix, int64_t size, bool numbered)
    : m_numbered(numbered), m_baseName(name), m_size(size), m_owner(true), m_suffix(suffix)
{
    newBuffer();
}

IPCMemoryBuffer::IPCMemoryBuffer(bool numbered) : m_numbered(numbered) {}

IPCMemoryBuffer::~IPCMemoryBuffer()
{
    unmap();
    if (m_owner)
        removeCurrentFile();
}

void IPCMemoryBuffer::newBuffer()
{
    if (m_owner)
        create();
    else
        open();
}

void* IPCMemoryBuffer::GetAddress() const
{
    return m_mapping ? m_mapping + 8 : nullptr;
}

int64_t IPCMemoryBuffer::GetSize() const
{
    return m_mapping ? m_size : 0;
}

bool IPCMemoryBuffer::ResizeIfNeeded(int64_t n)
{
    if (!m_owner || (m_mapping && n <= m_size))
        return false;
    if (n > MaxPayloadSize)
        throw InterProcessException("IPC shared memory size out of range");
    unmap();
    removeCurrentFile();
    m_currentName.clear();
    m_size = n;
    create();
    return true;
}

void IPCMemoryBuffer::removeCurrentFile()
{
    // The current name may have been set by hand since; never let it leave
    // the folder.
    if (!m_folder.empty() && IPCNameRules::isValidObjectName(m_currentName))
        ::unlink((m_folder + "/" + m_currentName).c_str());
}

void IPCMemoryBuffer::unmap()
{
    if (m_mapping)
        ::munmap(m_mapping, static_cast<size_t>(m_size + 8));
    m_mapping = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::string IPCMemoryBuffer::pathOf(const std::string& fileName)
{
    m_folder = IPCGetSharedMemoryDir();
    return m_folder + "/" + fileName;
}

void IPCMemoryBuffer::create()
{
    unmap();
    if (m_size < 0 || m_size > MaxPayloadSize)
        throw InterProcessException("IPC shared memory size out of range");
    std::string fileName = m_baseName + m_suffix;
    if (m_numbered)
        fileName += std::to_string(m_counter++);
    if (!IPCNameRules::isValidObjectName(fileName))
        throw InterProcessException("IPC invalid shared memory name");

    const std::string path = pathOf(fileName);
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt)
    {
        ::unlink(path.c_str()); // left over by a run that crashed
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw InterProcessException("IPC cannot create file mapping");
        if (ChannelLeftovers::hold(fd, path))
            break;
        // A sweep of leftovers took the new file before we held it.
        ::close(fd);
        fd = -1;
        if (attempt == 2)
            throw InterProcessException("IPC cannot create file mapping");
    }
    m_currentName = fileName;

    auto fail = [&](const char* message) {
        ::close(fd);
        ::unlink(path.c_str());
        m_currentName.clear();
        throw InterProcessException(message);
    };
    if (::lseek(fd, static_cast<off_t>(m_size + 8), SEEK_SET) < 0)
        fail("IPC cannot seek to end of file");
    const char zero = 0;
    if (::write(fd, &zero, 1) != 1)
        fail("IPC cannot initialize file contents");
    // Reserve the pages now: a full file system would otherwise surface as a
    // bus error on first touch.
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(m_size + 9));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
        fail("IPC cannot initialize file contents");
    void* mapping = ::mmap(nullptr, static_cast<size_t>(m_size + 8), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED)
        fail("IPC cannot map view of file");
    m_fd = fd;
    m_mapping = static_cast<unsigned char*>(mapping);
    std::memcpy(m_mapping, &m_size, sizeof(m_size));
}

void IPCMemoryBuffer::open()
{
    unmap();
    if (!IPCNameRules::isValidObjectName(m_currentName))
        throw InterProcessException("IPC invalid shared memory name");
    const std::string path = pathOf(m_currentName);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw InterProcessException("IPC cannot create file mapping");

    auto fail = [&](const char* message) {
        ::close(fd);
        throw InterProcessException(message);
    };
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        fail("IPC shared file is not private");
    // Not held means being removed as a leftover: its maker is gone.
    if (!ChannelLeftovers::hold(fd, path))
        fail("IPC cannot create file mapping");
    int64_t size = 0;
    if (st.st_size < 8 || ::pread(fd, &size, sizeof(size), 0) != static_cast<ssize_t>(sizeof(size)))
        fail("IPC shared file is too short");
    // The header comes from the peer: map no more than the file holds.
    if (size < 0 || size > MaxPayloadSize || size > static_cast<int64_t>(st.st_size) - 8)
        fail("IPC shared file size does not match its header");
    void* mapping = ::mmap(nullptr, static_cast<size_t>(size + 8), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED)
        fail("IPC cannot map view of file");
    m_fd = fd;
    m_mapping = static_cast<unsigned char*>(mapping);
    m_size = size;
}
