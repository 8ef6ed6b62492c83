target_link_libraries(bench_${name} PRIVATE FrameworkMediaCache Kernels opencv_core opencv_imgproc)
