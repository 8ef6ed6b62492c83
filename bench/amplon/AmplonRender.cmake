target_link_libraries(bench_${name} PRIVATE AmplonRender opencv_core opencv_imgproc)
target_include_directories(bench_${name} PRIVATE /usr/include/opencv4)
