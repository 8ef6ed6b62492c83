#pragma once

namespace amplon {

// How many host pixel reads are in progress on the GUI thread. Host reads
// may turn the event loop, so a paint or a timer can try a second read
// inside the first; only the outermost may read. GUI thread only.
int& hostReadDepth();

// Holds one level of hostReadDepth while it lives, when it was the
// outermost read; otherwise holds nothing (outermost() false).
class HostReadScope
{
public:
    HostReadScope();
    ~HostReadScope();
    HostReadScope(HostReadScope const&) = delete;
    HostReadScope& operator=(HostReadScope const&) = delete;

    bool outermost() const { return held; }

private:
    bool held = false;
};

} // namespace amplon
