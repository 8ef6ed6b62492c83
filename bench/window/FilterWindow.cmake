target_link_libraries(bench_${name} PRIVATE GenFilterApp PlatformOpenCL PkgConfig::LCMS2 Qt5::Widgets)
