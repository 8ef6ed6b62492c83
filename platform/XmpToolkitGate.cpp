#include "XmpToolkitGate.h"

namespace {

// This thread's encodes and decodes under way, outermost first.
thread_local int encodeDepth = 0;
thread_local int decodeDepth = 0;
// The share an encode gave up for its time, when this thread was decoding.
thread_local bool encodeSetDecodeAside = false;

}  // namespace

XmpToolkitGate& XmpToolkitGate::instance()
{
    static XmpToolkitGate gate;
    return gate;
}

void XmpToolkitGate::enterEncode()
{
    if (encodeDepth++ > 0)
        return;
    XmpToolkitGate& gate = instance();
    std::unique_lock<std::mutex> lock(gate.mutex_);
    // A decode of this thread's own in progress: its share is set aside while
    // the encode runs, or the encode would wait for itself.
    encodeSetDecodeAside = decodeDepth > 0;
    if (encodeSetDecodeAside && --gate.decoders_ == 0)
        gate.changed_.notify_all();
    ++gate.waitingEncoders_;
    gate.changed_.wait(lock, [&gate] { return !gate.encoding_ && gate.decoders_ == 0; });
    --gate.waitingEncoders_;
    gate.encoding_ = true;
}

void XmpToolkitGate::leaveEncode()
{
    if (--encodeDepth > 0)
        return;
    XmpToolkitGate& gate = instance();
    std::unique_lock<std::mutex> lock(gate.mutex_);
    gate.encoding_ = false;
    if (encodeSetDecodeAside) {
        encodeSetDecodeAside = false;
        ++gate.decoders_;
    }
    gate.changed_.notify_all();
}

XmpToolkitGate::Share XmpToolkitGate::enterDecode()
{
    if (encodeDepth > 0)
        return Share::InsideEncode;
    if (decodeDepth++ > 0)
        return Share::Nested;
    XmpToolkitGate& gate = instance();
    std::unique_lock<std::mutex> lock(gate.mutex_);
    gate.changed_.wait(lock, [&gate] { return !gate.encoding_ && gate.waitingEncoders_ == 0; });
    ++gate.decoders_;
    return Share::Taken;
}

void XmpToolkitGate::leaveDecode(Share share)
{
    if (share == Share::InsideEncode)
        return;
    --decodeDepth;
    if (share == Share::Nested)
        return;
    XmpToolkitGate& gate = instance();
    std::unique_lock<std::mutex> lock(gate.mutex_);
    if (--gate.decoders_ == 0)
        gate.changed_.notify_all();
}

int XmpToolkitGate::encodesWaiting()
{
    XmpToolkitGate& gate = instance();
    std::unique_lock<std::mutex> lock(gate.mutex_);
    return gate.waitingEncoders_;
}
