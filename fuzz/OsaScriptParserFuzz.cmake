target_sources(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/plindo-host/OsaScriptParser.cpp)
target_include_directories(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/plindo-host)
