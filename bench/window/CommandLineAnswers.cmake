target_link_libraries(bench_${name} PRIVATE Qt5::Core)
# The empty Qt Core program is built with MainWindowStartup; the program's
# answers are timed whole.
add_dependencies(bench_${name} empty_qt_core_program)
if(TARGET lumivane)
  add_dependencies(bench_${name} lumivane)
endif()
