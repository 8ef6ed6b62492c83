target_link_libraries(bench_${name} PRIVATE Rendering PlatformOpenCL FrameworkMetadata FrameworkDevelop FrameworkDb)
