target_link_libraries(bench_${name} PRIVATE UIPrint Qt5::Widgets)
