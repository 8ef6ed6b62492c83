target_link_libraries(bench_${name} PRIVATE FrameworkDevelop FrameworkLens PlatformOpenCL opencv_core opencv_imgproc)
