#include "HostHandles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

struct LvHandle
{
    std::vector<uint8_t> bytes;
};

using namespace hostplugin;

namespace {

// A host whose handles are plain byte vectors; it notes the sizes asked for
// and can refuse memory.
struct HandleHost
{
    LvFilterRecord record{};
    std::vector<int32_t> asked;
    int live = 0;
    bool refuse = false;

    HandleHost()
    {
        record.recordSize = sizeof record;
        record.host = this;
        LvHandleProcs2& p = record.handleProcs;
        p.newHandle = [](void* h, int32_t size) -> LvHandle* {
            auto& host = *static_cast<HandleHost*>(h);
            host.asked.push_back(size);
            if (host.refuse)
                return nullptr;
            ++host.live;
            return new LvHandle{std::vector<uint8_t>(std::size_t(size), 0xEE)};
        };
        p.disposeHandle = [](void* h, LvHandle* handle) {
            --static_cast<HandleHost*>(h)->live;
            delete handle;
        };
        p.getSize = [](void*, LvHandle* handle) { return int32_t(handle->bytes.size()); };
        p.setSize = [](void*, LvHandle* handle, int32_t size) -> int16_t {
            handle->bytes.resize(std::size_t(size));
            return 0;
        };
        p.lockHandle = [](void*, LvHandle* handle, int32_t) -> void* { return handle->bytes.data(); };
        p.unlockHandle = [](void*, LvHandle*) {};
    }
};

} // namespace

TEST(HostHandles, ATextHandleHoldsItsZeroAndBytesComeBackAsTheyWent)
{
    HandleHost host;
    const HostHandles handles(&host.record);
    ASSERT_TRUE(handles.available());
    // "abc" asks for 4 bytes and copies the zero too.
    LvHandle* text = handles.fromText("abc");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(host.asked, std::vector<int32_t>{4});
    EXPECT_EQ(text->bytes, (std::vector<uint8_t>{'a', 'b', 'c', 0}));
    EXPECT_EQ(handles.size(text), 4);
    handles.dispose(text);

    const uint8_t bytes[] = {1, 2, 3, 250};
    LvHandle* block = handles.fromBytes(bytes, sizeof bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(handles.bytes(block), (std::vector<uint8_t>{1, 2, 3, 250}));
    handles.dispose(block);
    EXPECT_EQ(host.live, 0);
    EXPECT_TRUE(handles.bytes(nullptr).empty());

    host.refuse = true;
    EXPECT_EQ(handles.fromText("abc"), nullptr);
    EXPECT_EQ(handles.fromBytes(bytes, sizeof bytes), nullptr);
}

// Without every one of the six procedures, or in a record older than them,
// there are no handles to use.
TEST(HostHandles, AHostWithoutEveryProcedureHasNone)
{
    for (int missing = 0; missing < 7; ++missing)
    {
        SCOPED_TRACE(missing);
        HandleHost host;
        LvHandleProcs2& p = host.record.handleProcs;
        switch (missing)
        {
        case 0: p.newHandle = nullptr; break;
        case 1: p.disposeHandle = nullptr; break;
        case 2: p.getSize = nullptr; break;
        case 3: p.setSize = nullptr; break;
        case 4: p.lockHandle = nullptr; break;
        case 5: p.unlockHandle = nullptr; break;
        default: host.record.recordSize = uint32_t(offsetof(LvFilterRecord, handleProcs)); break;
        }
        EXPECT_FALSE(HostHandles(&host.record).available());
    }
}
