target_link_libraries(bench_${name} PRIVATE GenFilterApp PlatformOpenCL TIFF::TIFF Qt5::Widgets Qt5::Test)
target_sources(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/FrameworkLib/support/RawTestFiles.cpp)
target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/FrameworkLib/support ${CMAKE_SOURCE_DIR}/tests/support)
