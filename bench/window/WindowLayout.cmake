target_link_libraries(bench_${name} PRIVATE GenFilterApp PlatformOpenCL Qt5::Widgets)
target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
