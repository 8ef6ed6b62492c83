target_link_libraries(bench_${name} PRIVATE FrameworkModels PlatformOpenCL FrameworkDevelop Kernels opencv_core opencv_imgproc)
