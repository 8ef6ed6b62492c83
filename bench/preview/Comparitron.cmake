target_link_libraries(bench_${name} PRIVATE UILib Qt5::Widgets)
