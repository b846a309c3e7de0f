# Benchmarks and log tools: programs, not tests. Built by the normal build
# (they are small), run by hand or by scripts/check-real-logs.
option(TW_BUILD_BENCH "Build the parsing benchmark and the log tools" ON)
if(TW_BUILD_BENCH)
  add_library(tw_bench_support STATIC ${PROJECT_SOURCE_DIR}/bench/clf_gen.cpp)
  target_include_directories(tw_bench_support PUBLIC ${PROJECT_SOURCE_DIR}/bench)

  add_executable(tw_bench_parse ${PROJECT_SOURCE_DIR}/bench/parse_bench.cpp)
  target_link_libraries(tw_bench_parse PRIVATE tw_bench_support tallywhirl_core)
  # The allocation counter replaces malloc; under the sanitizers their own
  # allocator must stay in charge.
  if(NOT TW_SANITIZE AND NOT TW_FUZZ)
    target_sources(tw_bench_parse PRIVATE ${PROJECT_SOURCE_DIR}/bench/alloc_count.cpp)
    target_compile_definitions(tw_bench_parse PRIVATE TW_COUNT_ALLOCATIONS=1)
  endif()

  add_executable(tw_genlog ${PROJECT_SOURCE_DIR}/bench/genlog_main.cpp)
  target_link_libraries(tw_genlog PRIVATE tw_bench_support)

  # The find-pattern matcher against the recursive one it replaced, which
  # lives with the tests as their reference.
  add_executable(tw_bench_pattern ${PROJECT_SOURCE_DIR}/bench/pattern_bench.cpp
                 ${PROJECT_SOURCE_DIR}/tests/classify/pattern_reference.cpp)
  target_include_directories(tw_bench_pattern PRIVATE ${PROJECT_SOURCE_DIR}/tests/classify)
  target_link_libraries(tw_bench_pattern PRIVATE tallywhirl_core)

  # Decoding speed of compressed logs, the two gzip inflaters side by side.
  add_executable(tw_bench_inflate ${PROJECT_SOURCE_DIR}/bench/inflate_bench.cpp)
  target_link_libraries(tw_bench_inflate PRIVATE tallywhirl_core)

  add_executable(tw_logscan ${PROJECT_SOURCE_DIR}/bench/logscan.cpp)
  target_link_libraries(tw_logscan PRIVATE tallywhirl_core)
endif()
