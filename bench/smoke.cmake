# A tiny store made afresh, then every benchmark once: the benchmarks build and run, nothing
# is timed.
file(REMOVE_RECURSE ${DIR})
execute_process(COMMAND ${GENERATE} ${DIR} --tiny RESULT_VARIABLE generated)
if(NOT generated EQUAL 0)
  message(FATAL_ERROR "bench_generate failed: ${generated}")
endif()
execute_process(COMMAND ${BENCH} --data=${DIR} --benchmark_min_time=0 RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "reagent_bench failed: ${ran}")
endif()
file(REMOVE_RECURSE ${DIR})
