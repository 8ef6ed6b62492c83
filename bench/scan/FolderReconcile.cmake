target_link_libraries(bench_${name} PRIVATE FrameworkScanners PlatformOpenCL FrameworkDevelop Qt5::Sql)
