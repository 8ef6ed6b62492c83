target_link_libraries(bench_${name} PRIVATE UILib FrameworkMediaCache PlatformOpenCL Qt5::Widgets)
