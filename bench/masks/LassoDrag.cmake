target_link_libraries(bench_${name} PRIVATE UIMasks Qt5::Widgets)
