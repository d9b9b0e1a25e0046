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
