target_link_libraries(bench_${name} PRIVATE FrameworkVirtualPaths FrameworkMediaItems FrameworkDb Qt5::Sql)
