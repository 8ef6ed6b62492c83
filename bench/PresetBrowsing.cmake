target_link_libraries(bench_${name} PRIVATE UIPresets GenFilterApp PlatformOpenCL Qt5::Widgets)
