target_sources(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/src/core/PngImageDecoder.cpp
               ${PROJECT_SOURCE_DIR}/src/core/ImageDecodeError.cpp)
target_link_libraries(${fuzz_target} PRIVATE Qt6::Gui PkgConfig::PNG)
