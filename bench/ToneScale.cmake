target_link_libraries(bench_${name} PRIVATE FrameworkModels FrameworkLib Kernels opencv_core opencv_imgproc)
