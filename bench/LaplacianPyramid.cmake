target_link_libraries(bench_${name} PRIVATE FrameworkLib Kernels opencv_core opencv_imgproc)
