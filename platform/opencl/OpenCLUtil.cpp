/*
 * Copying retains each non-null handle and destruction releases it, so a copy stays valid after
 * its source is gone.
 */
#include "OpenCLUtil.h"

// The mutex is new, not shared: launches through a copy do not wait for its source's.
OpenCLUtil::OpenCLUtil(OpenCLUtil const& other)
    : GPUtil(other),
      platform(other.platform),
      device(other.device),
      context(other.context),
      queue(other.queue),
      program(other.program),
      kernel(other.kernel),
      launchMutex(std::make_shared<std::mutex>())
{
    if (context)
        clRetainContext(context);
    if (queue)
        clRetainCommandQueue(queue);
    if (program)
        clRetainProgram(program);
    if (kernel)
        clRetainKernel(kernel);
}

OpenCLUtil::~OpenCLUtil()
{
    if (kernel)
        clReleaseKernel(kernel);
    if (program)
        clReleaseProgram(program);
    if (queue)
        clReleaseCommandQueue(queue);
    if (context)
        clReleaseContext(context);
}
