#pragma once

#include <condition_variable>
#include <mutex>

// The XMP toolkit's namespace registry, shared by every thread: an encode
// removes and re-adds the program's namespaces, so nothing may parse or
// encode while it does. Decodes only look namespaces up and may run side by
// side; an encode waits for them and goes before any decode that comes
// after it, so a busy scan never holds a sidecar write back. Both nest on
// one thread (an encode's own reads take nothing more).
class XmpToolkitGate
{
public:
    static void enterEncode();
    static void leaveEncode();
    // What a decode took, to be given back as it was.
    enum class Share { InsideEncode, Nested, Taken };
    static Share enterDecode();
    static void leaveDecode(Share share);
    // Encodes waiting for the decodes under way to end.
    static int encodesWaiting();

private:
    static XmpToolkitGate& instance();

    std::mutex mutex_;
    std::condition_variable changed_;
    int decoders_ = 0;
    int waitingEncoders_ = 0;
    bool encoding_ = false;
};
