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

# Checks the default settings against their schema and turns them into values of a source of the target, which
# start-up applies without parsing XML (scripts/default-settings).
function(vantrel_build_in_default_settings target)
    find_program(VANTREL_XMLLINT xmllint REQUIRED)
    set(script ${PROJECT_SOURCE_DIR}/scripts/default-settings)
    set(schema ${PROJECT_SOURCE_DIR}/resources/schemas/VantrelConfig.xsd)
    set(document ${PROJECT_SOURCE_DIR}/resources/settings/VantrelDefaultConfig.xml)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/DefaultSettings.cpp)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${VANTREL_XMLLINT} --noout --nonet --schema ${schema} ${document}
                       COMMAND Python3::Interpreter ${script} ${document} ${output}
                       DEPENDS ${script} ${schema} ${document}
                       COMMENT "Checking and building in the default settings")
    target_sources(${target} PRIVATE ${output})
endfunction()
