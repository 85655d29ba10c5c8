target_link_libraries(${name} PRIVATE voltane_po33)
