target_link_libraries(bench_${name} PRIVATE FrameworkSystem Qt5::Core)
