target_link_libraries(bench_${name} PRIVATE FrameworkImageIO PlatformOpenCL FrameworkMetadata FrameworkDevelop FrameworkDb TIFF::TIFF)
