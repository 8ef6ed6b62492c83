// A mapped file cut shorter by another program while it is read: the reader
// goes on over zeros instead of the process ending.
#include <gtest/gtest.h>

#include "MappedFileGuard.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A private writable mapping, as one that has bytes written over it: after
// the cut, a write past the file's new end lands on a worker thread as well
// as a read does, and the slot says the mapping was cut.
TEST(MappedFileGuard, APrivateMappingCutShorterStaysReadableAndWritable)
{
    char name[] = "/tmp/mapped-guard-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    const size_t size = 1024 * 1024;
    const std::vector<char> bytes(size, 'a');
    ASSERT_EQ(::write(fd, bytes.data(), size), ssize_t(size));
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    const int slot = MappedFileGuard::watch(mapping, size);
    ASSERT_GE(slot, 0);
    auto* data = static_cast<volatile char*>(mapping);
    data[0] = 'b';
    ASSERT_EQ(::ftruncate(fd, 4096), 0);

    char written = 0;
    char beyond = 'x';
    std::thread worker([&] {
        data[size / 2] = 'c';
        written = data[size / 2];
        beyond = data[size - 1];
    });
    worker.join();
    EXPECT_EQ(written, 'c');
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(data[0], 'b');
    EXPECT_EQ(data[100], 'a');
    EXPECT_TRUE(MappedFileGuard::wasCut(slot));
    EXPECT_TRUE(MappedFileGuard::release(slot));
    ::munmap(mapping, size);
    ::close(fd);
    ::unlink(name);
}

} // namespace
