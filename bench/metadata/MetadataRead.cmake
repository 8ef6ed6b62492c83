target_link_libraries(bench_${name} PRIVATE FrameworkMetadata PlatformOpenCL FrameworkDevelop)
