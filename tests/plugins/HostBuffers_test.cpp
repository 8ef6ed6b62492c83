#include "HostBuffers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hostplugin;

namespace {

// A host that gives blocks by id (refusing above 1000 bytes) and notes its
// calls.
struct BufferHost
{
    LvFilterRecord record{};
    std::vector<std::vector<char>> blocks;
    std::vector<std::string> calls;

    BufferHost()
    {
        record.recordSize = sizeof record;
        record.host = this;
        record.bufferProcs.allocate = [](void* h, int32_t size, intptr_t* id) -> int16_t {
            auto& host = *static_cast<BufferHost*>(h);
            host.calls.push_back("allocate " + std::to_string(size));
            if (size > 1000)
                return -108;
            host.blocks.emplace_back(std::size_t(size));
            *id = intptr_t(host.blocks.size());
            return 0;
        };
        record.bufferProcs.lock = [](void* h, intptr_t id, int32_t moveHigh) -> void* {
            auto& host = *static_cast<BufferHost*>(h);
            host.calls.push_back("lock " + std::to_string(id) + " " + std::to_string(moveHigh));
            return host.blocks[std::size_t(id - 1)].data();
        };
        record.bufferProcs.unlock = [](void* h, intptr_t id) {
            static_cast<BufferHost*>(h)->calls.push_back("unlock " + std::to_string(id));
        };
        record.bufferProcs.release = [](void* h, intptr_t id) {
            static_cast<BufferHost*>(h)->calls.push_back("free " + std::to_string(id));
        };
    }
};

} // namespace

// An allocation locks the block it got (not moved high); a refused one
// locks nothing; giving it back unlocks, then frees.
TEST(HostBuffers, ABlockIsLockedWhenGivenAndUnlockedBeforeItIsFreed)
{
    BufferHost host;
    const HostBuffers buffers(&host.record);
    ASSERT_TRUE(buffers.available());
    HostBuffers::Allocation a;
    a.size = 64;
    ASSERT_EQ(buffers.allocate(a), 0);
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(a.memory, host.blocks[0].data());
    buffers.release(a.id);
    HostBuffers::Allocation big;
    big.size = 5000;
    EXPECT_EQ(buffers.allocate(big), -108);
    EXPECT_EQ(big.memory, nullptr);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"allocate 64", "lock 1 0", "unlock 1", "free 1", "allocate 5000"}));

    host.record.bufferProcs.release = nullptr;
    EXPECT_FALSE(HostBuffers(&host.record).available());
}
