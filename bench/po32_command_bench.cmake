# Drives the real command table; shares the benchmark transfer with the modem benchmark.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/po32_bench_frame.c)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(${name} PRIVATE voltane_po32)
