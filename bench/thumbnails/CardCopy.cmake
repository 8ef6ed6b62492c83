target_link_libraries(bench_${name} PRIVATE UICardCopy FrameworkModels PlatformOpenCL UIWidgets Qt5::Widgets)
