target_link_libraries(bench_${name} PRIVATE FrameworkDb Qt5::Core)
