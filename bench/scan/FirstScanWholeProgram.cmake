target_link_libraries(bench_${name} PRIVATE exiv2lib Qt5::Sql Qt5::Core)
# It times the built program's whole run.
if(TARGET lumivane)
  add_dependencies(bench_${name} lumivane)
endif()
