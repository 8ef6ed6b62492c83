# The frame figures time the GLib event loop's waits.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AMPLON_BENCH_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
target_link_libraries(bench_${name} PRIVATE AmplonPreview PkgConfig::AMPLON_BENCH_GLIB)
