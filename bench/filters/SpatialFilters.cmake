target_link_libraries(bench_${name} PRIVATE FrameworkFilters PlatformOpenCL Kernels opencv_core opencv_imgproc)
