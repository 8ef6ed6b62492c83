target_link_libraries(bench_${name} PRIVATE FrameworkLib PkgConfig::LCMS2 OpenMP::OpenMP_CXX)
