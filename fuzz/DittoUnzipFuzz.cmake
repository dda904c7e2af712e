target_sources(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/plindo-host/Ditto.cpp)
target_include_directories(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/plindo-host)
target_link_libraries(${fuzz_target} PRIVATE PkgConfig::ARCHIVE)
