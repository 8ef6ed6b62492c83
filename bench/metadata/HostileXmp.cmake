target_link_libraries(bench_${name} PRIVATE FrameworkMetadata)
target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/FrameworkLib/support)
