target_link_libraries(bench_${name} PRIVATE FrameworkColour PlatformOpenCL PkgConfig::LCMS2 OpenMP::OpenMP_CXX)
