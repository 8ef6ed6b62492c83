target_link_libraries(bench_${name} PRIVATE UIThumbnails FrameworkMediaCache PlatformOpenCL Qt5::Widgets)
