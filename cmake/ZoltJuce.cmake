# JUCE's modules are compiled once, into one static library that every layer, test, tool and the
# plug-in link. Its compile definitions and include paths are re-exported so that code including
# the module headers sees exactly the configuration the modules were built with.

add_library(zolt_juce STATIC)

# Debian's JUCE decodes images with the system's libpng and libjpeg but does not link them.
pkg_check_modules(JUCE_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg)

target_link_libraries(zolt_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::JUCE_IMAGE_LIBS)

target_compile_definitions(zolt_juce
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
    INTERFACE
        $<TARGET_PROPERTY:zolt_juce,COMPILE_DEFINITIONS>)

target_include_directories(zolt_juce
    INTERFACE
        $<TARGET_PROPERTY:zolt_juce,INCLUDE_DIRECTORIES>)

# GCC warns inside JUCE's own headers at -O3; those are not ours to fix.
target_compile_options(zolt_juce PRIVATE -w)

# Inside a host, JUCE 7.0.5's X11 windowing installs no X error handler, so an error of one of its requests
# reaches the host's own handler, which may end the host (GDK's does). Its requests about windows it does not
# own (the focus window and its parents, the host's windows, clipboard requestors, drag sources and targets) or
# about its own windows that the host may already have destroyed fail whenever another client is quicker. The
# modules are built from a corrected copy of Debian's juce_gui_basics.cpp and of its X11 sources, made here from
# cmake/juce-x11-windowing.patch, in which such requests run under a local error trap.
function(zolt_use_corrected_x11_windowing)
    find_program(ZOLT_PATCH_PROGRAM patch REQUIRED)
    get_target_property(modules juce::juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
    set(module "${modules}/juce_gui_basics")
    set(patchFile "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-x11-windowing.patch")
    set(folder "${CMAKE_BINARY_DIR}/generated/juce-x11-windowing")
    set(work "${folder}.new")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patchFile}")

    set(originals
        juce_gui_basics.cpp c75a116dd99316638ab3e24b352aea1bb5b1f0d409acc5f657b21338a1dcadd6
        native/x11/juce_linux_XWindowSystem.cpp 7df227ec74c7c5fabb6cf4047c662d4ef9f873081001ae0a8960baad40024d3d
        native/x11/juce_linux_X11_DragAndDrop.cpp 02bfea8ebf38f8007bb78bfd70405bc5414586a11f2883da7f1a72926382ecbb)
    set(copies native/x11/juce_linux_XErrorTrap.h)
    file(REMOVE_RECURSE "${work}")
    while(originals)
        list(POP_FRONT originals name expected)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${module}/${name}")
        file(SHA256 "${module}/${name}" hash)
        if(NOT hash STREQUAL expected)
            message(FATAL_ERROR "${module}/${name} is not the file of JUCE 7.0.5 that ${patchFile} corrects")
        endif()
        # Debian's files have CRLF line ends; the patch is made against LF.
        file(READ "${module}/${name}" content)
        string(REPLACE "\r\n" "\n" content "${content}")
        file(WRITE "${work}/${name}" "${content}")
        list(APPEND copies "${name}")
    endwhile()
    execute_process(
        COMMAND "${ZOLT_PATCH_PROGRAM}" --quiet --force -p1 -d "${work}" -i "${patchFile}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${patchFile} does not apply to ${module}")
    endif()
    # Copied only when changed, so that configuring again rebuilds nothing.
    foreach(name IN LISTS copies)
        get_filename_component(subfolder "${folder}/${name}" DIRECTORY)
        file(MAKE_DIRECTORY "${subfolder}")
        file(COPY_FILE "${work}/${name}" "${folder}/${name}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${work}")

    # The copy replaces the module's source; what it includes and the patch leaves alone is found in the module.
    set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES "${folder}/juce_gui_basics.cpp")
    set_property(SOURCE "${folder}/juce_gui_basics.cpp" APPEND PROPERTY INCLUDE_DIRECTORIES "${module}")
endfunction()
zolt_use_corrected_x11_windowing()
