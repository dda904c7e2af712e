target_sources(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/src/design/FontRegistrar.cpp)
target_link_libraries(${fuzz_target} PRIVATE Qt6::Gui)
