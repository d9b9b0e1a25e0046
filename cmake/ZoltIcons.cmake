# zolt_generate_icon_constants(<target> STYLESHEET <css file> HEADER <name> NAMESPACE <c++ namespace>
#                              [ALIASES <NAME=EXISTING_NAME>...])
#
# Generates the header <build>/generated/icons/<name> at build time from the icon font's style sheet
# (cmake/GenerateIconConstants.cmake): one constant per icon name, holding the UTF-8 text of its code point.
# ALIASES adds names of our own that stand for an icon of the font. <target> compiles with it, and its users
# include it as "<name>".

function(zolt_generate_icon_constants target)
    cmake_parse_arguments(ICONS "" "STYLESHEET;HEADER;NAMESPACE" "ALIASES" ${ARGN})

    set(generatedRoot "${CMAKE_BINARY_DIR}/generated/icons")
    set(header "${generatedRoot}/${ICONS_HEADER}")
    # A list separator would split the command argument; the script splits at "|" instead.
    string(REPLACE ";" "|" aliases "${ICONS_ALIASES}")

    set(script "${PROJECT_SOURCE_DIR}/cmake/GenerateIconConstants.cmake")
    add_custom_command(
        OUTPUT "${header}"
        COMMAND "${CMAKE_COMMAND}" -D "OUTPUT=${header}" -D "NAMESPACE=${ICONS_NAMESPACE}"
                -D "STYLESHEET=${ICONS_STYLESHEET}" -D "ALIASES=${aliases}" -P "${script}"
        DEPENDS "${ICONS_STYLESHEET}" "${script}"
        COMMENT "Generating ${ICONS_HEADER}"
        VERBATIM)

    target_sources(${target} PRIVATE "${header}")
    target_include_directories(${target} PUBLIC "${generatedRoot}")
endfunction()
