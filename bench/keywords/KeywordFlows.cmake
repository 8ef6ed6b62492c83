target_link_libraries(bench_${name} PRIVATE UIKeywords Qt5::Widgets)
