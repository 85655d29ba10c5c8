# The modem benchmark and its command-line helper share the benchmark transfer.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/po32_bench_frame.c)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(po32_modem_file po32_modem_file.c po32_bench_frame.c)
target_link_libraries(po32_modem_file PRIVATE po)
