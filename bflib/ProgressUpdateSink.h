#pragma once

// Receives progress as a fraction from 0 to 1. Passed to render code as
// std::shared_ptr<ProgressUpdateSink> and to imaging utilities as a plain pointer.
class ProgressUpdateSink
{
public:
    virtual void UpdateProgress(double fraction) = 0;
    // The sink that finally receives this sink's progress.
    virtual ProgressUpdateSink* RootSink() { return this; }
    virtual ~ProgressUpdateSink() = default;
    // A fraction of this sink's range in the root sink's scale.
    virtual double MapProgress(double fraction) { return fraction; }
};
