target_link_libraries(bench_${name} PRIVATE FrameworkLens PlatformOpenCL opencv_core opencv_imgproc)
