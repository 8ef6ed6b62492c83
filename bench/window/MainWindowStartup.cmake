target_link_libraries(bench_${name} PRIVATE FrameworkPool PlatformOpenCL Qt5::Sql)
# The empty Qt programs its start is timed beside, built next to it.
add_executable(empty_qt_program ${CMAKE_CURRENT_SOURCE_DIR}/support/EmptyQtProgram.cpp)
target_link_libraries(empty_qt_program PRIVATE Qt5::Widgets)
add_executable(empty_qt_core_program ${CMAKE_CURRENT_SOURCE_DIR}/support/EmptyQtProgram.cpp)
target_compile_definitions(empty_qt_core_program PRIVATE LV_EMPTY_QT_CORE)
target_link_libraries(empty_qt_core_program PRIVATE Qt5::Core)
add_dependencies(bench_${name} empty_qt_program empty_qt_core_program)
