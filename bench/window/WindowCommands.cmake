target_link_libraries(bench_${name} PRIVATE FrameworkModels FrameworkSystem Qt5::Widgets)
