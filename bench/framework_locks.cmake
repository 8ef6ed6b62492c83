target_link_libraries(bench_${name} PRIVATE FrameworkLib Qt5::Core)
