target_link_libraries(bench_${name} PRIVATE FrameworkDb PlatformOpenCL FrameworkPool Qt5::Sql PkgConfig::SQLITE3)
