target_sources(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/src/core/JpegImageDecoder.cpp
               ${PROJECT_SOURCE_DIR}/src/core/ImageDecodeError.cpp)
target_link_libraries(${fuzz_target} PRIVATE Qt6::Gui PkgConfig::JPEG)
