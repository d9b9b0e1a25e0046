# zolt_add_layer(<name> DIR <folder> DEPS <targets...>)
#
# Builds every .cpp directly inside <folder> into the static library zolt_<name>, and every .cpp
# in tests/<folder> into the test program <name>_tests. New files are picked up at the next build.

option(ZOLT_WARNINGS_AS_ERRORS "Make a warning in the project's own code an error (JUCE's sources keep theirs)" OFF)
set(ZOLT_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(ZOLT_WARNINGS_AS_ERRORS)
    list(APPEND ZOLT_WARNINGS -Werror)
endif()

# Tests never touch the real user folders.
set(ZOLT_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
set(ZOLT_TEST_ENVIRONMENT
    "HOME=${ZOLT_TEST_HOME}"
    "XDG_CACHE_HOME=${ZOLT_TEST_HOME}/.cache"
    "XDG_CONFIG_HOME=${ZOLT_TEST_HOME}/.config"
    "XDG_DATA_HOME=${ZOLT_TEST_HOME}/.local/share")

function(zolt_add_layer name)
    cmake_parse_arguments(LAYER "" "DIR" "DEPS" ${ARGN})

    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${LAYER_DIR}/*.cpp")
    file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${LAYER_DIR}/*.h")

    if(sources)
        add_library(zolt_${name} STATIC ${sources} ${headers})
        target_link_libraries(zolt_${name} PUBLIC ${LAYER_DEPS})
        target_include_directories(zolt_${name} PUBLIC "${PROJECT_SOURCE_DIR}")
        target_compile_options(zolt_${name} PRIVATE ${ZOLT_WARNINGS})
    else()
        add_library(zolt_${name} INTERFACE)
        target_link_libraries(zolt_${name} INTERFACE ${LAYER_DEPS})
        target_include_directories(zolt_${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    endif()

    if(NOT ZOLT_BUILD_TESTS)
        return()
    endif()

    file(GLOB tests CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${LAYER_DIR}/*.cpp")
    if(tests)
        add_executable(${name}_tests ${tests})
        target_link_libraries(${name}_tests PRIVATE zolt_${name} GTest::gtest GTest::gmock GTest::gtest_main)
        target_include_directories(${name}_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
        target_compile_options(${name}_tests PRIVATE ${ZOLT_WARNINGS})
        gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST)
        # The environment is set by a script of our own: the discovery's PROPERTIES keep only the
        # first entry of a list value, which would leave the XDG variables of the caller in place.
        set(environment_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_tests_environment.cmake")
        file(WRITE "${environment_script}"
            "if(${name}_tests_TESTS)\n"
            "    set_tests_properties(\${${name}_tests_TESTS} PROPERTIES ENVIRONMENT \"${ZOLT_TEST_ENVIRONMENT}\")\n"
            "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_script}")
    endif()
endfunction()
