target_link_libraries(bench_${name} PRIVATE Qt5::Core)
# The Amplon side, built with the whole-enlargement benchmark.
add_dependencies(bench_${name} amplon_enlarge_file)
