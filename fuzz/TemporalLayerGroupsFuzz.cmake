foreach(source Mp4Boxes HevcSps SampleTable TemporalLayerGroups TemporalTranscodeError)
    target_sources(${fuzz_target} PRIVATE ${PROJECT_SOURCE_DIR}/src/live/${source}.cpp)
endforeach()
