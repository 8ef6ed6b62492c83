target_link_libraries(bench_${name} PRIVATE FrameworkFilters PlatformOpenCL opencv_core opencv_imgproc)
