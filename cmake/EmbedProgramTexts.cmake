# cmake -D OUTPUT=<header> -D NAMESPACE=<c++ namespace> -D INPUTS=<name=file|...> -P EmbedProgramTexts.cmake
#
# Writes a header with one `inline const char* const <name>` per input: the file's bytes as one line of
# standard base64 (RFC 4648 alphabet, "=" padding). Run at build time, so the embedded texts always match
# the files under resources/.

set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")

function(base64_encode_file file result)
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR byteCount "${hexLength} / 2")
    math(EXPR wholeGroups "${byteCount} / 3")
    math(EXPR remainder "${byteCount} % 3")

    set(encoded "")
    set(offset 0)
    foreach(group RANGE 1 ${wholeGroups})
        if(group GREATER wholeGroups)
            break()
        endif()
        string(SUBSTRING "${hex}" ${offset} 6 triple)
        math(EXPR offset "${offset} + 6")
        math(EXPR bits "0x${triple}")
        foreach(shift 18 12 6 0)
            math(EXPR index "(${bits} >> ${shift}) & 63")
            string(SUBSTRING "${alphabet}" ${index} 1 character)
            string(APPEND encoded "${character}")
        endforeach()
    endforeach()

    # One or two bytes left: pad them to a group with zero bits and "=" for the missing characters.
    if(remainder EQUAL 1)
        string(SUBSTRING "${hex}" ${offset} 2 tail)
        math(EXPR bits "0x${tail} << 16")
        set(shifts 18 12)
        set(padding "==")
    elseif(remainder EQUAL 2)
        string(SUBSTRING "${hex}" ${offset} 4 tail)
        math(EXPR bits "0x${tail} << 8")
        set(shifts 18 12 6)
        set(padding "=")
    else()
        set(shifts "")
        set(padding "")
    endif()
    foreach(shift IN LISTS shifts)
        math(EXPR index "(${bits} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 character)
        string(APPEND encoded "${character}")
    endforeach()
    string(APPEND encoded "${padding}")

    set(${result} "${encoded}" PARENT_SCOPE)
endfunction()

set(content "// Generated at build time from the files under resources/programs; do not edit.\n")
string(APPEND content "#pragma once\n\nnamespace ${NAMESPACE}\n{\n")
string(REPLACE "|" ";" INPUTS "${INPUTS}")
foreach(entry IN LISTS INPUTS)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 file)
    base64_encode_file("${file}" encoded)
    string(APPEND content "inline const char* const ${name} =\n    \"${encoded}\";\n")
endforeach()
string(APPEND content "} // namespace ${NAMESPACE}\n")

# Rewrite only on a change, so that an unchanged program does not rebuild its users.
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
