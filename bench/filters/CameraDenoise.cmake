target_link_libraries(bench_${name} PRIVATE FrameworkDenoise PlatformOpenCL FrameworkDb Kernels opencv_core opencv_imgproc opencv_photo)
