if(TARGET ShadowHighlightPipeline)
  target_link_libraries(bench_${name} PRIVATE ShadowHighlightPipeline)
  # The scalar reference of the tests is the baseline measured beside it.
  target_sources(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/generated/support/ShadowHighlightReference.cpp)
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/generated/support)
else()
  set_target_properties(bench_${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
