target_link_libraries(bench_${name} PRIVATE FrameworkModels PlatformOpenCL FrameworkDevelop Qt5::Widgets)
