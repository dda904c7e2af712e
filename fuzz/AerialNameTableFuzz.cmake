target_sources(${fuzz_target} PRIVATE ${formats_sources}
    ${PROJECT_SOURCE_DIR}/src/catalog/AerialNameTable.cpp)
target_link_libraries(${fuzz_target} PRIVATE PkgConfig::PLIST)
