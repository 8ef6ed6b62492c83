// The turns of XMP encodes and decodes: decodes side by side, an encode
// alone and before any decode that comes after it, and both nesting on one
// thread without waiting for themselves.
#include "XmpDecodeLock.h"
#include "XmpEncodeLock.h"
#include "XmpToolkitGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

bool waitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class Order
{
public:
    void add(const std::string& step)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        steps_.push_back(step);
    }
    std::vector<std::string> steps()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return steps_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> steps_;
};

}  // namespace

TEST(XmpToolkitGate, DecodesShareAndAnEncodeWaitsForThemAndGoesFirst)
{
    Order order;
    std::atomic<bool> secondIn{false}, release{false};
    std::thread first([&] {
        const XmpDecodeLock decoding;
        order.add("decode 1");
        // A second decode is let in beside this one.
        ASSERT_TRUE(waitFor([&] { return secondIn.load(); }));
        ASSERT_TRUE(waitFor([&] { return release.load(); }));
        order.add("decode 1 ends");
    });
    std::thread second([&] {
        ASSERT_TRUE(waitFor([&] { return !order.steps().empty(); }));
        const XmpDecodeLock decoding;
        secondIn = true;
        ASSERT_TRUE(waitFor([&] { return release.load(); }));
        order.add("decode 2 ends");
    });
    ASSERT_TRUE(waitFor([&] { return secondIn.load(); }));
    std::thread encoder([&] {
        const XmpEncodeLock encoding;
        order.add("encode");
    });
    ASSERT_TRUE(waitFor([] { return XmpToolkitGate::encodesWaiting() == 1; }));
    // A decode that comes while the encode waits waits behind it.
    std::thread late([&] {
        const XmpDecodeLock decoding;
        order.add("late decode");
    });
    release = true;
    for (std::thread* thread : {&first, &second, &encoder, &late})
        thread->join();
    const std::vector<std::string> steps = order.steps();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[3], "encode");
    EXPECT_EQ(steps[4], "late decode");
}

TEST(XmpToolkitGate, EncodesAndDecodesNestOnOneThread)
{
    std::atomic<bool> otherDecoding{false}, otherMayEnd{false};
    std::thread other([&] {
        const XmpDecodeLock decoding;
        otherDecoding = true;
        ASSERT_TRUE(waitFor([&] { return otherMayEnd.load(); }));
    });
    ASSERT_TRUE(waitFor([&] { return otherDecoding.load(); }));
    std::atomic<bool> done{false};
    std::thread nested([&] {
        // A write that reads the file first, then encodes, then reads its
        // own result: its decode's share is set aside while it encodes.
        const XmpDecodeLock reading;
        {
            const XmpEncodeLock encoding;
            const XmpEncodeLock inner;
            const XmpDecodeLock check;
        }
        const XmpDecodeLock again;
        done = true;
    });
    ASSERT_TRUE(waitFor([] { return XmpToolkitGate::encodesWaiting() == 1; }));
    EXPECT_FALSE(done);
    otherMayEnd = true;
    other.join();
    nested.join();
    EXPECT_TRUE(done);
    // Nothing is left held: an encode on a fresh thread goes at once.
    std::thread after([] { const XmpEncodeLock encoding; });
    after.join();
    EXPECT_EQ(XmpToolkitGate::encodesWaiting(), 0);
}
