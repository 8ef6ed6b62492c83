target_link_libraries(bench_${name} PRIVATE UIFolders FrameworkPool FrameworkDb PlatformOpenCL Qt5::Widgets)
