target_sources(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/src/catalog/WallpaperPackage.cpp
    ${PROJECT_SOURCE_DIR}/src/catalog/FolderListing.cpp)
