# zolt_add_vst3_plugin(<target>
#     PRODUCT_NAME <bundle name> PLUGIN_NAME <class name> PLUGIN_CODE <four characters> VERSION <x.y.z>
#     [DESCRIPTION <text>] [HELP <folder>] LINK <libraries...>)
#
# A VST 3 effect of Zolt Digital (manufacturer code ZOLT, sub-categories "Fx|Reverb") whose
# createPluginFilter comes from the LINK libraries. The bundle is
# <binary dir>/<target>_artefacts/Release/VST3/<bundle name>.vst3 with the module in
# Contents/x86_64-linux/. Its class identifiers follow the rule for a VST 3 that can replace the VST 2
# edition of the plug-in, so it also writes and reads VST 2 compatible state chunks. The HELP folder with its
# language folders is copied to Contents/Resources/Help.

set(ZOLT_VST2_BANK_HEADERS "${CMAKE_CURRENT_LIST_DIR}/../plugin/vst2")
set(ZOLT_VST3_EXPORTS "${CMAKE_CURRENT_LIST_DIR}/vst3-exports.map")

# JUCE 7.0.5's VST 3 wrapper trusts the lengths inside a state chunk: a cut or damaged chunk from a host
# makes it read far outside the chunk and crash the host before the plug-in sees a byte. And it reports
# every value the plug-in changes by itself (undo, A/B, a preset) as the user's edit, or not at all. The
# bundles are built from a corrected copy of Debian's wrapper, made here from cmake/juce-vst3-wrapper.patch,
# and of the header it shares with JUCE's hosting code. The corrections refuse what does not fit, keep the
# audio thread free of heap calls, and show the host such values (plugin/HostDisplay.h) with a request to
# read them again; class identifiers and the state format stay JUCE's.
function(zolt_use_corrected_vst3_wrapper)
    find_program(ZOLT_PATCH_PROGRAM patch REQUIRED)
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(original "${modules}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
    set(patchFile "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-vst3-wrapper.patch")
    set(folder "${CMAKE_BINARY_DIR}/generated/juce-vst3-wrapper")
    set(corrected "${folder}/juce_VST3_Wrapper.cpp")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}" "${patchFile}")

    file(SHA256 "${original}" hash)
    if(NOT hash STREQUAL "394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9")
        message(FATAL_ERROR "${original} is not the file of JUCE 7.0.5 that ${patchFile} corrects")
    endif()

    # Debian's file has CRLF line ends; the patch is made against LF.
    file(READ "${original}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    file(WRITE "${folder}/juce_VST3_Wrapper.orig.cpp" "${content}")
    execute_process(
        COMMAND "${ZOLT_PATCH_PROGRAM}" --quiet --force -o "${corrected}.new" "${folder}/juce_VST3_Wrapper.orig.cpp" "${patchFile}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${patchFile} does not apply to ${original}")
    endif()
    # The wrapper copies each bus's channel map in every process call (an allocation and a free on the host's
    # audio thread): it reads a corrected copy of the header that takes the map by reference. JUCE's hosting
    # code, which other programs compile, keeps Debian's header; the class the correction touches is the
    # wrapper's alone.
    set(commonOriginal "${modules}/juce_audio_processors/format_types/juce_VST3Common.h")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${commonOriginal}")
    file(SHA256 "${commonOriginal}" commonHash)
    if(NOT commonHash STREQUAL "bd22209c331dda6a1bc7eab610a440a581bf24058db16fab9312563893bb80ac")
        message(FATAL_ERROR "${commonOriginal} is not the file of JUCE 7.0.5 whose copy is corrected here")
    endif()
    file(READ "${commonOriginal}" common)
    string(REPLACE "\r\n" "\n" common "${common}")
    string(FIND "${common}" "const auto mapping = map[busIndex];" copyAt)
    if(copyAt EQUAL -1)
        message(FATAL_ERROR "${commonOriginal}: the line to correct is missing")
    endif()
    string(REPLACE "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex];" common "${common}")
    file(WRITE "${folder}/juce_VST3Common.h.new" "${common}")
    file(COPY_FILE "${folder}/juce_VST3Common.h.new" "${folder}/juce_VST3Common.h" ONLY_IF_DIFFERENT)
    file(REMOVE "${folder}/juce_VST3Common.h.new")

    file(READ "${corrected}.new" wrapper)
    string(FIND "${wrapper}" "#include <juce_audio_processors/format_types/juce_VST3Common.h>" includeAt)
    if(includeAt EQUAL -1)
        message(FATAL_ERROR "${original}: its include of juce_VST3Common.h is missing")
    endif()
    string(REPLACE "#include <juce_audio_processors/format_types/juce_VST3Common.h>" "#include \"juce_VST3Common.h\""
           wrapper "${wrapper}")
    file(WRITE "${corrected}.new" "${wrapper}")
    file(COPY_FILE "${corrected}.new" "${corrected}" ONLY_IF_DIFFERENT)
    file(REMOVE "${corrected}.new")

    # The copy replaces the wrapper source of every VST 3 target; its relative includes find JUCE's
    # files through the original folder.
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${corrected}")
    target_include_directories(juce_audio_plugin_client_VST3 INTERFACE
        "${modules}/juce_audio_plugin_client/VST3" "${PROJECT_SOURCE_DIR}")
endfunction()
zolt_use_corrected_vst3_wrapper()

function(zolt_add_vst3_plugin target)
    cmake_parse_arguments(PLUGIN "" "PRODUCT_NAME;PLUGIN_NAME;PLUGIN_CODE;VERSION;DESCRIPTION;HELP" "LINK" ${ARGN})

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

    if(PLUGIN_HELP)
        # Pages of their own at the top, the help pages in a folder per language (en/<page>.html).
        file(GLOB_RECURSE help_pages CONFIGURE_DEPENDS "${PLUGIN_HELP}/*")
        add_custom_command(TARGET ${target}_VST3 POST_BUILD
            COMMAND "${CMAKE_COMMAND}" -E copy_directory "${PLUGIN_HELP}" "$<TARGET_FILE_DIR:${target}_VST3>/../Resources/Help"
            VERBATIM)
        # A changed page relinks the module, which copies the pages again.
        set_property(TARGET ${target}_VST3 APPEND PROPERTY LINK_DEPENDS ${help_pages})
    endif()
endfunction()
