target_link_libraries(bench_${name} PRIVATE UIPreferences UIWidgets FrameworkModels FrameworkSystem Qt5::Widgets)
