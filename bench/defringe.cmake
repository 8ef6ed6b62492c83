target_link_libraries(bench_${name} PRIVATE FrameworkLib opencv_core opencv_imgproc)
