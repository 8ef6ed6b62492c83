target_link_libraries(bench_${name} PRIVATE FrameworkDevelop PlatformOpenCL FrameworkMetadata FrameworkDb)
