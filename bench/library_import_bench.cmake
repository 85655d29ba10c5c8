# The import benchmark drives the asset library and runs git beside it.
target_link_libraries(${name} PRIVATE kestrel_library)
