target_link_libraries(bench_${name} PRIVATE GenFilterEditControls PlatformOpenCL Qt5::Widgets)
