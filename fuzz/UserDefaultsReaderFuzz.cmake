target_sources(${fuzz_target} PRIVATE ${formats_sources})
target_link_libraries(${fuzz_target} PRIVATE PkgConfig::PLIST)
