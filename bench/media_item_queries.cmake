target_link_libraries(bench_${name} PRIVATE FrameworkMediaItems FrameworkDb Qt5::Sql)
