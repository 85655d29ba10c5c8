# The recovery benchmark drives the PO-32 back end and reuses the tests' recordings and their
# plain flip search (built only with the tests).
if(TARGET po32_test_support)
  target_link_libraries(${name} PRIVATE voltane_po32 po32_test_support libpo_test_support)
  # Its companion audit is a plain program (one pass over seeded damaged recordings, printing a
  # table of right and wrong packets) built from the same pieces.
  add_executable(po32_recovery_audit po32_recovery_audit.cpp)
  target_link_libraries(po32_recovery_audit PRIVATE voltane_po32 po32_test_support libpo_test_support)
else()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
