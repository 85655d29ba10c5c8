# The benchmark records its input with the test transmitter.
target_sources(${name} PRIVATE
  ${PROJECT_SOURCE_DIR}/libpo/tests/support/po33_transmitter.cpp
  ${PROJECT_SOURCE_DIR}/libpo/tests/support/po33_body.cpp)
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/libpo/tests)
