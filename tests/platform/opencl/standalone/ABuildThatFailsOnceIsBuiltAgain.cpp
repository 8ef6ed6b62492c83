// A program build that fails once, as one does that meets another
// process's half-written entry in the runtime's shared kernel cache, is
// built again and gives its kernel; one that keeps failing is not tried a
// third time. Its own program: it stands in front of the runtime's
// clBuildProgram for the whole process.
#include "GPOperation.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <CL/cl.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> buildsToFail{0};
std::atomic<int> builds{0};

} // namespace

extern "C" CL_API_ENTRY cl_int CL_API_CALL clBuildProgram(cl_program program, cl_uint deviceCount,
                                                          const cl_device_id* devices, const char* options,
                                                          void(CL_CALLBACK* notify)(cl_program, void*),
                                                          void* data) CL_API_SUFFIX__VERSION_1_0
{
    using Build = cl_int (*)(cl_program, cl_uint, const cl_device_id*, const char*,
                             void(CL_CALLBACK*)(cl_program, void*), void*);
    static Build const runtime = reinterpret_cast<Build>(dlsym(RTLD_NEXT, "clBuildProgram"));
    ++builds;
    if (buildsToFail.fetch_sub(1) > 0)
        return CL_BUILD_PROGRAM_FAILURE;
    return runtime ? runtime(program, deviceCount, devices, options, notify, data) : CL_BUILD_PROGRAM_FAILURE;
}

TEST(OpenCLProgramBuild, ABuildThatFailsOnceIsBuiltAgain)
{
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    GPOperation once(QStringLiteral(":kernels/PostRead.cl"), QStringLiteral("copyThruForTesting"), 1, 2);
    builds = 0;
    buildsToFail = 1;
    EXPECT_NE(device->buildKernel(&once), nullptr);
    EXPECT_EQ(builds, 2);

    GPOperation always(QStringLiteral(":kernels/PostRead.cl"), QStringLiteral("copyThruForTesting"), 1, 2);
    builds = 0;
    buildsToFail = 1000;
    EXPECT_EQ(device->buildKernel(&always), nullptr);
    EXPECT_EQ(builds, 2);
    buildsToFail = 0;
}
