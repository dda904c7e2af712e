target_sources(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/src/images/JpegImageDecoder.cpp
               ${PROJECT_SOURCE_DIR}/src/images/ImageDecodeError.cpp)
target_link_libraries(${fuzz_target} PRIVATE Qt6::Gui PkgConfig::JPEG)
