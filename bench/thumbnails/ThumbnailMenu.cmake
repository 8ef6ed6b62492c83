target_link_libraries(bench_${name} PRIVATE UILib PlatformOpenCL Qt5::Widgets)
