# zolt_add_vst3_plugin(<target>
#     PRODUCT_NAME <bundle name> PLUGIN_NAME <class name> PLUGIN_CODE <four characters> VERSION <x.y.z>
#     [DESCRIPTION <text>] [PRESETS <folder>] LINK <libraries...>)
#
# A VST 3 effect of Zolt Digital (manufacturer code ZOLT, sub-categories "Fx|Reverb") whose
# createPluginFilter comes from the LINK libraries. The bundle is
# <binary dir>/<target>_artefacts/Release/VST3/<bundle name>.vst3 with the module in
# Contents/x86_64-linux/. Its class identifiers follow the rule for a VST 3 that can replace the VST 2
# edition of the plug-in, so it also writes and reads VST 2 compatible state chunks. Factory preset
# files in the PRESETS folder, when it exists, are copied to the bundle's Contents/Resources/Presets.

set(ZOLT_VST2_BANK_HEADERS "${CMAKE_CURRENT_LIST_DIR}/../plugin/vst2")
set(ZOLT_VST3_EXPORTS "${CMAKE_CURRENT_LIST_DIR}/vst3-exports.map")

function(zolt_add_vst3_plugin target)
    cmake_parse_arguments(PLUGIN "" "PRODUCT_NAME;PLUGIN_NAME;PLUGIN_CODE;VERSION;DESCRIPTION;PRESETS" "LINK" ${ARGN})

    juce_add_plugin(${target}
        PRODUCT_NAME "${PLUGIN_PRODUCT_NAME}"
        PLUGIN_NAME "${PLUGIN_PLUGIN_NAME}"
        DESCRIPTION "${PLUGIN_DESCRIPTION}"
        VERSION ${PLUGIN_VERSION}
        COMPANY_NAME "Zolt Digital"
        PLUGIN_MANUFACTURER_CODE ZOLT
        PLUGIN_CODE ${PLUGIN_PLUGIN_CODE}
        FORMATS VST3
        VST3_CATEGORIES Fx Reverb
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        COPY_PLUGIN_AFTER_BUILD FALSE)

    # The JUCE modules are compiled once, in zolt_juce, which the layers bring along.
    target_link_libraries(${target} PRIVATE ${PLUGIN_LINK})
    target_compile_definitions(${target} PUBLIC JUCE_VST3_CAN_REPLACE_VST2=1)
    # JUCE's wrapper reads and writes VST 2 bank chunks through a header Debian's VST 3 SDK lacks.
    target_include_directories(${target}_VST3 PRIVATE "${ZOLT_VST2_BANK_HEADERS}")
    target_compile_options(${target}_VST3 PRIVATE -w)
    # A host may load several plug-ins into one process: the module exports its entry points only.
    target_link_options(${target}_VST3 PRIVATE "LINKER:--version-script=${ZOLT_VST3_EXPORTS}")
    set_property(TARGET ${target}_VST3 APPEND PROPERTY LINK_DEPENDS "${ZOLT_VST3_EXPORTS}")

    if(PLUGIN_PRESETS AND IS_DIRECTORY "${PLUGIN_PRESETS}")
        add_custom_command(TARGET ${target}_VST3 POST_BUILD
            COMMAND "${CMAKE_COMMAND}" -E copy_directory "${PLUGIN_PRESETS}"
                    "$<TARGET_FILE_DIR:${target}_VST3>/../Resources/Presets"
            VERBATIM)
    endif()
endfunction()
