target_link_libraries(bench_${name} PRIVATE PluginFilter)
target_compile_definitions(bench_${name} PRIVATE
  LV_SCRIPTED_APPLICATION="$<TARGET_FILE:plugins_ScriptedApplication>"
  LV_MAIN_PROGRAM="$<TARGET_FILE:lumivane>")
add_dependencies(bench_${name} plugins_ScriptedApplication)
