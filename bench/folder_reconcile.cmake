target_link_libraries(bench_${name} PRIVATE FrameworkScanners FrameworkDb Qt5::Sql)
