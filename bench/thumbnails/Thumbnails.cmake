target_link_libraries(bench_${name} PRIVATE UIThumbnails Qt5::Widgets)
