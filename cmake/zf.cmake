# zf_subsystem(NAME DEPS...): a static library of every .cpp in this folder.
function(zf_subsystem name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# zf_test(NAME LIBS... [LABELS l] [SERIAL]): a GoogleTest executable of every .cpp in this folder,
# run on SDL's dummy drivers unless the environment names others.
function(zf_test name)
  cmake_parse_arguments(ZT "SERIAL" "" "LIBS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/cmake/test_env.cpp)
  target_link_libraries(${name} PRIVATE ${ZT_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ZF_GAME_DIR="${ZF_GAME_DIR}" ZF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT ZT_LABELS)
    set(ZT_LABELS unit)
  endif()
  # SERIAL: the tests time what a real window shows, so they run alone
  set(serial FALSE)
  if(ZT_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ZT_LABELS}" RUN_SERIAL ${serial})
endfunction()

# zf_add_subdirs(): adds every folder below this one that has a CMakeLists.txt.
function(zf_add_subdirs)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d ${dirs})
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# zf_fuzz(NAME LIBS...): the libFuzzer target fuzz_NAME of fuzz/NAME.cpp, with two
# tests (label "fuzz"): fuzz.NAME.replay runs every seed of fuzz/corpus/NAME and
# every kept input of fuzz/crashes/NAME once; fuzz.NAME.run fuzzes for
# ZF_FUZZ_SECONDS from the seeds (and fuzz/NAME.dict when there is one), keeping
# what it finds in the build folder.
set(ZF_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz.NAME.run test fuzzes")
function(zf_fuzz name)
  set(src ${PROJECT_SOURCE_DIR}/fuzz)
  set(work ${CMAKE_BINARY_DIR}/fuzz)
  add_executable(fuzz_${name} ${src}/${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
  target_include_directories(fuzz_${name} PRIVATE ${src} ${PROJECT_SOURCE_DIR})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(fuzz_${name} PRIVATE
    ZF_GAME_DIR="${ZF_GAME_DIR}" ZF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${work})
  add_dependencies(fuzz_${name} game_data)

  file(MAKE_DIRECTORY ${work}/corpus/${name} ${work}/artifacts/${name})
  set(inputs ${src}/corpus/${name})
  if(IS_DIRECTORY ${src}/crashes/${name})
    list(APPEND inputs ${src}/crashes/${name})
  endif()
  set(dict)
  if(EXISTS ${src}/${name}.dict)
    set(dict -dict=${src}/${name}.dict)
  endif()
  set(env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
      ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
  add_test(NAME fuzz.${name}.replay COMMAND fuzz_${name} -runs=0 -timeout=20 ${dict} ${inputs})
  add_test(NAME fuzz.${name}.run COMMAND fuzz_${name}
    -max_total_time=${ZF_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix=${work}/artifacts/${name}/ ${dict} ${work}/corpus/${name} ${src}/corpus/${name})
  set_tests_properties(fuzz.${name}.replay fuzz.${name}.run PROPERTIES
    LABELS fuzz ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
