target_link_libraries(bench_${name} PRIVATE FrameworkCamera FrameworkColour PlatformOpenCL Kernels)
