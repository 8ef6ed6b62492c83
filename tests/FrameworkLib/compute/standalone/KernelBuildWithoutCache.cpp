// Builds and runs a kernel with the OpenCL compiler's kernel cache off, so the
// compiler itself runs in this process (a cached build would hide a clash of
// compilers loaded into one process).
#include "BFImageBufferMetaType.h"
#include "GPOperation.h"
#include "OpenCLTestDevice.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(KernelBuildWithoutCache, CopyThroughBuildsAndRuns)
{
    setenv("POCL_KERNEL_CACHE", "0", 1);
    TemporaryHome home;
    REQUIRE_OPENCL_DEVICE(device);
    IntRect const area(0, 0, 9, 5);
    auto input = std::make_shared<BFImageBuffer>(PixelOrganization(), area, 4);
    auto output = std::make_shared<BFImageBuffer>(PixelOrganization(), area, 4);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*input, x, y, c) = float(100 * y + 10 * x + c);
    GPOperation op(QStringLiteral(":kernels/PostRead.cl"), QStringLiteral("copyThruForTesting"), 1, 2);
    QList<QVariant> arguments{QVariant::fromValue(input), QVariant::fromValue(output)};
    ASSERT_TRUE(op.run(device, arguments, 0, nullptr, nullptr));
    EXPECT_EQ(*TypedSample<float>(*output, 8, 4, 2), 482.0f);
}
