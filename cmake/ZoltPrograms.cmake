# zolt_embed_program_texts(<target> HEADER <name> NAMESPACE <c++ namespace> PROGRAMS <symbol=file>...)
#
# Generates the header <build>/generated/embedded/<name> at build time: one base64 text per program file
# (cmake/EmbedProgramTexts.cmake), rebuilt whenever a file changes. <target> compiles with it and includes
# it as "embedded/<name>".

function(zolt_embed_program_texts target)
    cmake_parse_arguments(EMBED "" "HEADER;NAMESPACE" "PROGRAMS" ${ARGN})

    set(generatedRoot "${CMAKE_BINARY_DIR}/generated")
    set(header "${generatedRoot}/embedded/${EMBED_HEADER}")

    set(inputs "")
    set(files "")
    foreach(program IN LISTS EMBED_PROGRAMS)
        string(REPLACE "=" ";" parts "${program}")
        list(GET parts 1 file)
        set(file "${PROJECT_SOURCE_DIR}/${file}")
        list(APPEND files "${file}")
        list(GET parts 0 symbol)
        list(APPEND inputs "${symbol}=${file}")
    endforeach()
    # A list separator would split the command argument; the script splits at "|" instead.
    string(REPLACE ";" "|" inputs "${inputs}")

    set(script "${PROJECT_SOURCE_DIR}/cmake/EmbedProgramTexts.cmake")
    add_custom_command(
        OUTPUT "${header}"
        COMMAND "${CMAKE_COMMAND}" -D "OUTPUT=${header}" -D "NAMESPACE=${EMBED_NAMESPACE}"
                -D "INPUTS=${inputs}" -P "${script}"
        DEPENDS ${files} "${script}"
        COMMENT "Embedding ${EMBED_HEADER}"
        VERBATIM)

    target_sources(${target} PRIVATE "${header}")
    target_include_directories(${target} PRIVATE "${generatedRoot}")
endfunction()
