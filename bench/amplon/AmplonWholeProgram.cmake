target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/amplon/render)
add_dependencies(bench_${name} amplon3)
target_compile_definitions(bench_${name} PRIVATE AMPLON3_PROGRAM="$<TARGET_FILE:amplon3>")
