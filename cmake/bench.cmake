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

  add_executable(tw_logscan ${PROJECT_SOURCE_DIR}/bench/logscan.cpp)
  target_link_libraries(tw_logscan PRIVATE tallywhirl_core)
endif()
