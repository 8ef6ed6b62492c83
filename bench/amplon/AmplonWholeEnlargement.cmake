target_link_libraries(bench_${name} PRIVATE opencv_core opencv_imgproc opencv_imgcodecs Qt5::Core)
target_include_directories(bench_${name} PRIVATE /usr/include/opencv4)
# The Amplon side, built beside it: a process without OpenCV's libraries.
add_executable(amplon_enlarge_file ${CMAKE_CURRENT_SOURCE_DIR}/support/AmplonEnlargeFile.cpp)
target_link_libraries(amplon_enlarge_file PRIVATE AmplonRender AmplonShell)
add_dependencies(bench_${name} amplon_enlarge_file)
