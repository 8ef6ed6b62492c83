target_link_libraries(bench_${name} PRIVATE AmplonRender AmplonShell opencv_core opencv_imgproc opencv_imgcodecs)
target_include_directories(bench_${name} PRIVATE /usr/include/opencv4)
