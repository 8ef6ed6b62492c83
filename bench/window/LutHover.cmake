target_link_libraries(bench_${name} PRIVATE GenFilterApp PlatformOpenCL Qt5::Widgets)
