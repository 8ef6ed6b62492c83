target_link_libraries(bench_${name} PRIVATE FrameworkModels FrameworkLib Qt5::Widgets)
