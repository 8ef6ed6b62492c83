target_link_libraries(bench_${name} PRIVATE FrameworkModels Qt5::Widgets)
