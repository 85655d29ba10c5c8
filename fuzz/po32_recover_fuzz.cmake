# The recovery decoder lives in the PO-32 back end.
target_link_libraries(${name} PRIVATE voltane_po32)
