target_sources(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/src/images/HeifContainer.cpp)
