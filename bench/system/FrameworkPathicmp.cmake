target_link_libraries(bench_${name} PRIVATE FrameworkUtil Qt5::Core)
