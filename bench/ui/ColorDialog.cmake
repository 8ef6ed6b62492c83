target_link_libraries(bench_${name} PRIVATE UIColorDialog Qt5::Widgets)
