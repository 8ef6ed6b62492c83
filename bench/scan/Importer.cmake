target_link_libraries(bench_${name} PRIVATE FrameworkFileOps PlatformOpenCL Qt5::Widgets)
