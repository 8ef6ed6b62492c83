target_link_libraries(bench_${name} PRIVATE GenFilterFilters opencv_core opencv_imgproc)
