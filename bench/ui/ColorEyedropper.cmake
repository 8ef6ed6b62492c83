target_link_libraries(bench_${name} PRIVATE UIControls Qt5::Widgets)
# The X server the measure runs on is started the way the tests start theirs.
target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
