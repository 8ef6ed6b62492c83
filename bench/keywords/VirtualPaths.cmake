target_link_libraries(bench_${name} PRIVATE FrameworkPool PlatformOpenCL Qt5::Sql)
