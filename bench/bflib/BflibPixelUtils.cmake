target_link_libraries(bench_${name} PRIVATE bflib opencv_core)
target_include_directories(bench_${name} PRIVATE /usr/include/opencv4)
