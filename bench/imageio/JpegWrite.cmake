target_link_libraries(bench_${name} PRIVATE FrameworkImageIO PlatformOpenCL FrameworkMetadata FrameworkDevelop FrameworkDb exiv2lib libjpeg-turbo::turbojpeg)
