target_link_libraries(bench_${name} PRIVATE UIGeometryTools Qt5::Widgets)
