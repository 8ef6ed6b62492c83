target_link_libraries(bench_${name} PRIVATE UIPresets PlatformOpenCL Qt5::Widgets)
