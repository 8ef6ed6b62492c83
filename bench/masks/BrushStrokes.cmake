target_link_libraries(bench_${name} PRIVATE UIMasks GenFilterFilters PlatformOpenCL Qt5::Widgets)
# The render cache in memory of the tests keeps the mask between renders.
target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/GenFilter/filters/support)
target_sources(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/GenFilter/filters/support/MemoryRenderCache.cpp)
