target_sources(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/plugins/support/FakeActionHost.cpp)
target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/plugins/support ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_${name} PRIVATE PluginAutomation PluginFilter Qt5::Core)
target_compile_definitions(bench_${name} PRIVATE
  LV_FAKE_FILTER_HOST="$<TARGET_FILE:plugins_FakeFilterHost>"
  LV_PLUGIN_MODULES="$<TARGET_FILE_DIR:Amplon3Plugin>"
  LV_AMPLON_BINARY="$<TARGET_FILE:amplon3>")
add_dependencies(bench_${name} plugins_FakeFilterHost Amplon3Plugin amplon3)
