include(GoogleTest)

# lv_track_files_for_moc(<target> files...)
# moc's step reruns only when a file it read before changes, so a file new to a
# globbed folder would not reach it: the step also reads this list of the
# target's files, which is rewritten only when the list changes.
function(lv_track_files_for_moc target)
  string(REPLACE ";" "\n// " file_list "${ARGN}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.h)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "// ${file_list}\n")
  target_sources(${target} PRIVATE ${list_file})
endfunction()

# lv_add_library(<target> sources...)
# One of the project's own libraries: static, or shared with LV_SHARED_LIBRARIES
# (a sanitizer build, where every test program would otherwise carry its own
# instrumented copy of each library it links). The shared ones are compiled
# exactly as the static ones (no export define), so either form reuses the
# other's objects, and they all sit in lib/ of the build, where the programs'
# run path, installed or not, finds them.
function(lv_add_library target)
  if(LV_SHARED_LIBRARIES)
    add_library(${target} SHARED ${ARGN})
    set_target_properties(${target} PROPERTIES DEFINE_SYMBOL ""
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  else()
    add_library(${target} STATIC ${ARGN})
  endif()
endfunction()

# lv_add_folder_library(<target> [STATIC] [LIBS ...])
# One library per source folder (lv_add_library), from every .cpp in the
# folder (not its subfolders, which are libraries of their own). STATIC: always
# static (a plug-in module's code, which the module alone may export).
function(lv_add_folder_library target)
  cmake_parse_arguments(ARG "STATIC" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  if(sources AND ARG_STATIC)
    add_library(${target} STATIC ${sources} ${headers})
  elseif(sources)
    lv_add_library(${target} ${sources} ${headers})
  endif()
  if(sources)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    lv_track_files_for_moc(${target} ${sources} ${headers})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# lv_add_startup_files(<target> files...)
# Files that install the library's implementations of interfaces owned by the
# libraries below it (the OpenCL engine in the compute engine, say). They are
# compiled once, into <target>Startup, and linked into every program and
# plug-in that links the library, never into libraries, so that the
# installation runs at start in exactly the programs that hold the
# implementation. With LV_SHARED_LIBRARIES the project's own libraries are
# the shared ones, which must not take them either.
function(lv_add_startup_files target)
  set(files)
  foreach(file IN LISTS ARGN)
    list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_library(${target}Startup OBJECT ${files})
  target_link_libraries(${target}Startup PRIVATE ${target})
  set(takers EXECUTABLE MODULE_LIBRARY)
  if(NOT LV_SHARED_LIBRARIES)
    list(APPEND takers SHARED_LIBRARY)
  endif()
  target_sources(${target} INTERFACE
    "$<$<IN_LIST:$<TARGET_PROPERTY:TYPE>,${takers}>:$<TARGET_OBJECTS:${target}Startup>>")
endfunction()

# lv_add_test_executable(<target> SOURCES ... LIBS ...)
# A GoogleTest executable registered with ctest through gtest_discover_tests.
function(lv_add_test_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # Every test program reports the stack of a crash (built once for all).
  if(NOT TARGET lv_crash_stack_reporter)
    add_library(lv_crash_stack_reporter OBJECT ${CMAKE_SOURCE_DIR}/tests/support/CrashStackReporter.cpp)
    target_link_libraries(lv_crash_stack_reporter PRIVATE GTest::gtest)
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:lv_crash_stack_reporter>)
  # The thread tests of a ThreadSanitizer build (LV_TSAN) are labelled tsan.
  set(labels)
  if(target IN_LIST LV_TSAN_TESTS)
    set(labels LABELS tsan)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    # One variable only: gtest_discover_tests splits a list value and keeps its
    # first entry. scripts/test exports the rest (POCL_CACHE_DIR); helper
    # programs are found beside the test executable.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${labels})
endfunction()

# lv_add_folder_tests(<prefix> LIBS ... [SUPPORT files...] [SUPPORT_FIRST files...] [INCLUDES dirs...])
# Every *_test.cpp of the current test folder goes into <prefix>_tests. Every
# .cpp under standalone/ becomes its own executable <prefix>_<name>, for tests
# that need a fresh process (process-wide singletons, environment). Each of
# them also gets the folder's support/ files, the SUPPORT and SUPPORT_FIRST
# files of other test folders (paths from the top of the tree) and the
# INCLUDES folders.
function(lv_add_folder_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;SUPPORT;SUPPORT_FIRST;INCLUDES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  # Files of SUPPORT_FIRST come before the folder's own: test environments are
  # set up in that order, and a later one keeps the application an earlier
  # one made.
  set(support)
  foreach(file IN LISTS ARG_SUPPORT_FIRST)
    list(APPEND support ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  file(GLOB own_support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support/*.h)
  list(APPEND support ${own_support})
  foreach(file IN LISTS ARG_SUPPORT)
    list(APPEND support ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  set(includes ${CMAKE_CURRENT_SOURCE_DIR}/support)
  foreach(dir IN LISTS ARG_INCLUDES)
    list(APPEND includes ${CMAKE_SOURCE_DIR}/${dir})
  endforeach()
  if(tests)
    lv_add_test_executable(${prefix}_tests SOURCES ${tests} ${support} LIBS ${ARG_LIBS})
    target_include_directories(${prefix}_tests PRIVATE ${includes})
    lv_track_files_for_moc(${prefix}_tests ${tests} ${support})
  endif()
  # Each programs/NAME.cpp is a helper program the tests start (a peer process,
  # say): built as <prefix>_NAME beside the test executable, where the tests
  # look for it (or in LV_TEST_PROGRAM_DIR when that is set). It is not a test.
  file(GLOB programs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/programs/*.cpp)
  set(program_targets)
  foreach(src IN LISTS programs)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${prefix}_${name} ${src})
    target_include_directories(${prefix}_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${includes})
    target_link_libraries(${prefix}_${name} PRIVATE ${ARG_LIBS} Threads::Threads)
    list(APPEND program_targets ${prefix}_${name})
  endforeach()
  if(tests AND program_targets)
    add_dependencies(${prefix}_tests ${program_targets})
  endif()
  file(GLOB standalone CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/standalone/*.cpp)
  foreach(src IN LISTS standalone)
    get_filename_component(name ${src} NAME_WE)
    lv_add_test_executable(${prefix}_${name} SOURCES ${src} ${support} LIBS ${ARG_LIBS})
    target_include_directories(${prefix}_${name} PRIVATE ${includes})
  endforeach()
endfunction()
