/*
 * Owns one memory object and a reference on its queue; the destructor unmaps, releases the memory,
 * and lets the queue go last because unmapping needs it.
 */
#include "OpenCLBuffer.h"

OpenCLBuffer::OpenCLBuffer(int kind_, int access_, uint64_t size_, cl_mem memory_, cl_command_queue queue_)
    : GPBuffer(kind_, access_, size_), memory(memory_), queue(queue_)
{
    // The memory reference is taken over without a retain.
    if (queue)
        clRetainCommandQueue(queue);
}

OpenCLBuffer::~OpenCLBuffer()
{
    if (memory)
    {
        if (mappedAddress && queue)
            clEnqueueUnmapMemObject(queue, memory, mappedAddress, 0, nullptr, nullptr);
        // Commands already queued keep the object until they have finished.
        clReleaseMemObject(memory);
    }
    if (queue)
        clReleaseCommandQueue(queue);
}
