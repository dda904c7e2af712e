# One library per module folder. Sources are globbed so that adding a file to a module never
# needs an edit here; host-specific sources live in a subfolder that the host target picks up.
function(plindo_module name)
    cmake_parse_arguments(M "" "DIR" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
    if(NOT M_DIR)
        set(M_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${M_DIR}/*.cpp ${M_DIR}/*.h)
    if(NOT sources)
        # A module with no code yet: keep the target so that dependents link.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${M_PUBLIC})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# Every tests/<module>/*Test.cpp becomes its own test executable, so a new test file needs no edit
# here. Tests that need a display run under the offscreen platform unless they set their own.
function(plindo_tests module)
    cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    foreach(src ${tests})
        get_filename_component(base ${src} NAME_WE)
        set(exe ${module}_${base})
        add_executable(${exe} ${src})
        target_link_libraries(${exe} PRIVATE ${T_LIBS} plindo_testsupport GTest::gtest GTest::gmock)
        set_target_properties(${exe} PROPERTIES AUTOMOC ON)
        add_test(NAME ${module}.${base} COMMAND ${exe})
        # The time-out only ends a hung test; it is no speed target, since a sanitized run on a
        # busy two-core machine takes many times as long as a quiet one.
        set_tests_properties(${module}.${base} PROPERTIES
            LABELS "${module};${T_LABELS}"
            TIMEOUT 1800
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLINDO_SOURCE_DIR=${PROJECT_SOURCE_DIR};PLINDO_BINARY_DIR=${PROJECT_BINARY_DIR}")
    endforeach()
endfunction()
