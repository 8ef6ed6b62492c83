target_link_libraries(bench_${name} PRIVATE UIFolders PlatformOpenCL FrameworkDevelop Qt5::Widgets)
