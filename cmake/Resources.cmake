find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Compresses the files of resources/index.txt into a target of the calling folder.
function(vantrel_embed_resources target)
    set(script ${PROJECT_SOURCE_DIR}/scripts/embed-resources)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/EmbeddedResources.cpp)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
    add_custom_command(OUTPUT ${output}
                       COMMAND Python3::Interpreter ${script} ${PROJECT_SOURCE_DIR}/resources/index.txt ${output}
                       DEPENDS ${script} ${files}
                       COMMENT "Embedding the resources")
    target_sources(${target} PRIVATE ${output})
endfunction()
