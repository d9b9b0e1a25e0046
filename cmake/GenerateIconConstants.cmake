# cmake -D OUTPUT=<header> -D NAMESPACE=<c++ namespace> -D STYLESHEET=<css file> -D ALIASES=<NAME=OTHER|...>
#       -P GenerateIconConstants.cmake
#
# Reads the icon font's style sheet, whose rules `.fa-NAME:before { content: "\fXXX"; }` give every icon name
# with its code point (several names may share one rule), and writes a header with one
# `inline const juce::CharPointer_UTF8 NAME` per name: the name upper-cased with "-" as "_", pointing to the
# UTF-8 bytes of the code point. A name that starts with a digit is no identifier and is left out. Each alias
# NAME=OTHER adds NAME with the code point of OTHER; an alias of an unknown name fails.

file(READ "${STYLESHEET}" css)
# Semicolons would split the matches below into list items.
string(REPLACE ";" "" css "${css}")
string(REGEX MATCHALL "(\\.fa-[a-z0-9-]+:before,?[ \t\r\n]*)+{[ \t\r\n]*content:[ \t]*\"\\\\[0-9a-fA-F]+\"" rules "${css}")

set(names "")
foreach(rule IN LISTS rules)
    string(REGEX MATCH "\\\\([0-9a-fA-F]+)\"$" code "${rule}")
    set(code "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "\\.fa-[a-z0-9-]+:before" selectors "${rule}")
    foreach(selector IN LISTS selectors)
        string(REGEX REPLACE "^\\.fa-(.*):before$" "\\1" name "${selector}")
        string(TOUPPER "${name}" name)
        string(REPLACE "-" "_" name "${name}")
        if(name MATCHES "^[0-9]")
            continue()
        endif()
        list(APPEND names "${name}")
        set(code_${name} "${code}")
    endforeach()
endforeach()

list(LENGTH names count)
if(count LESS 100)
    message(FATAL_ERROR "${STYLESHEET} names only ${count} icons: not an icon font's style sheet")
endif()

string(REPLACE "|" ";" ALIASES "${ALIASES}")
foreach(alias IN LISTS ALIASES)
    string(REPLACE "=" ";" parts "${alias}")
    list(GET parts 0 name)
    list(GET parts 1 existing)
    if(NOT DEFINED code_${existing})
        message(FATAL_ERROR "alias ${name}: ${STYLESHEET} has no icon ${existing}")
    endif()
    list(APPEND names "${name}")
    set(code_${name} "${code_${existing}}")
endforeach()

list(REMOVE_DUPLICATES names)
list(SORT names)

# The UTF-8 bytes of a code point from U+0800 to U+FFFF, as C escapes.
function(utf8_escapes hexCode result)
    math(EXPR codePoint "0x${hexCode}")
    if(codePoint LESS 2048 OR codePoint GREATER 65535)
        message(FATAL_ERROR "code point ${hexCode} does not take three UTF-8 bytes")
    endif()
    math(EXPR b0 "0xe0 | (${codePoint} >> 12)" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR b1 "0x80 | ((${codePoint} >> 6) & 0x3f)" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR b2 "0x80 | (${codePoint} & 0x3f)" OUTPUT_FORMAT HEXADECIMAL)
    string(REPLACE "0x" "\\x" escapes "${b0}${b1}${b2}")
    set(${result} "${escapes}" PARENT_SCOPE)
endfunction()

get_filename_component(source "${STYLESHEET}" NAME)
set(content "// Generated at build time from the icon font's ${source}; do not edit.\n")
string(APPEND content "#pragma once\n\n#include <juce_core/juce_core.h>\n\n")
string(APPEND content "// Each icon's name with the text of its one character, to be drawn in the icon font.\n")
# Names that the platform's build defines as macros (JUCE defines LINUX on Linux) are declared with the macro
# suspended; code that uses one of them must suspend it too.
set(platformMacros LINUX)
foreach(macro IN LISTS platformMacros)
    string(APPEND content "#pragma push_macro(\"${macro}\")\n#undef ${macro}\n")
endforeach()
string(APPEND content "namespace ${NAMESPACE}\n{\n")
foreach(name IN LISTS names)
    string(TOLOWER "${code_${name}}" code)
    utf8_escapes("${code}" escapes)
    string(APPEND content "inline const juce::CharPointer_UTF8 ${name}(\"${escapes}\"); // U+${code}\n")
endforeach()
string(APPEND content "} // namespace ${NAMESPACE}\n")
foreach(macro IN LISTS platformMacros)
    string(APPEND content "#pragma pop_macro(\"${macro}\")\n")
endforeach()

# Rewrite only on a change, so that an unchanged style sheet does not rebuild the users.
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
