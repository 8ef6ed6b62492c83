target_link_libraries(bench_${name} PRIVATE GenFilterFilters PlatformOpenCL)
# The test pipeline of the full edit's two ends is the reference measured beside it.
target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/GenFilter/filters/support)
target_link_libraries(bench_${name} PRIVATE GenFilterFilters PlatformOpenCL Qt5::Concurrent)
