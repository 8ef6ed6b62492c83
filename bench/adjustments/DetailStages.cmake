target_link_libraries(bench_${name} PRIVATE GenFilterFilters PlatformOpenCL opencv_core opencv_imgproc)
