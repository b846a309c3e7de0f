# libFuzzer targets, one program per fuzz/*_fuzz.cpp. Configure a separate
# build directory with clang:
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DTW_FUZZ=ON -DTW_BUILD_TESTS=OFF
option(TW_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(TW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TW_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # The library under test gets the sanitizers and the coverage
  # instrumentation; only the targets link the fuzzer's main.
  set(TW_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  target_compile_options(tallywhirl_core PUBLIC ${TW_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
  target_link_options(tallywhirl_core PUBLIC -fsanitize=address,undefined)

  add_library(tw_fuzz_support STATIC ${PROJECT_SOURCE_DIR}/fuzz/fuzz_support.cpp)
  target_link_libraries(tw_fuzz_support PUBLIC tallywhirl_core)

  file(GLOB TW_FUZZ_TARGETS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(src ${TW_FUZZ_TARGETS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE tw_fuzz_support)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
