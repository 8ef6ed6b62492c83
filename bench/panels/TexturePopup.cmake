target_link_libraries(bench_${name} PRIVATE GenFilterEditControls PlatformOpenCL Qt5::Widgets)
target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
