target_link_libraries(bench_${name} PRIVATE FrameworkModels PlatformOpenCL FrameworkDevelop ${LV_QT_CORE_LIBS})
