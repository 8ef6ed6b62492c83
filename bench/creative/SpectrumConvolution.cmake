target_link_libraries(bench_${name} PRIVATE GenFilterFilters PlatformOpenCL opencv_core)
target_include_directories(bench_${name} PRIVATE /usr/include/opencv4)
