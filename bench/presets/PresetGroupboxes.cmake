target_link_libraries(bench_${name} PRIVATE UIPanels PlatformOpenCL Qt5::Widgets)
