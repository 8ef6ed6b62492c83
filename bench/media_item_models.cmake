target_link_libraries(bench_${name} PRIVATE FrameworkModels ${LV_QT_CORE_LIBS})
