target_link_libraries(bench_${name} PRIVATE UIControls UIDocking UIPopovers UIWidgets FrameworkSystem FrameworkParams
  Qt5::Widgets)
