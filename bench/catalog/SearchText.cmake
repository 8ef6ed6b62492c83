target_link_libraries(bench_${name} PRIVATE FrameworkSearch Qt5::Core)
