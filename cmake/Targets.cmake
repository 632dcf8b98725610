# The vocabulary of the folders' CMakeLists.txt files. A folder takes in the sources that lie in it and
# every sub-folder that has a CMakeLists.txt, so adding a file touches no list.

function(vantrel_subfolders)
    file(GLOB listFiles CONFIGURE_DEPENDS */CMakeLists.txt)
    foreach(listFile IN LISTS listFiles)
        get_filename_component(folder ${listFile} DIRECTORY)
        add_subdirectory(${folder})
    endforeach()
endfunction()

# Starts a static library to which this folder and those below it add their sources.
macro(vantrel_layer name)
    set(VANTREL_LAYER ${name})
    # CMake wants a source in every library, also in one that is all headers.
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/Empty.cpp CONTENT "")
    add_library(${name} STATIC ${PROJECT_BINARY_DIR}/Empty.cpp)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(${name} PUBLIC Threads::Threads ${ARGN})
    set_property(GLOBAL APPEND PROPERTY VANTREL_LAYERS ${name})
endmacro()

# Adds this folder to the enclosing layer. HOT marks loops over samples or pixels, which are vectorised
# in every build type.
function(vantrel_sources)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    target_sources(${VANTREL_LAYER} PRIVATE ${sources})
    if(sources AND "HOT" IN_LIST ARGN)
        set_source_files_properties(${sources} TARGET_DIRECTORY ${VANTREL_LAYER} PROPERTIES COMPILE_OPTIONS -O3)
    endif()
    vantrel_subfolders()
endfunction()

# Exports from a shared library only what the public headers declare (scripts/export-map says why).
function(vantrel_export_map target)
    set(script ${PROJECT_SOURCE_DIR}/scripts/export-map)
    set(map ${PROJECT_BINARY_DIR}/package/vantrel.map)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/Vantrel/*.h)
    add_custom_command(OUTPUT ${map}
                       COMMAND Python3::Interpreter ${script} ${PROJECT_SOURCE_DIR}/include/Vantrel ${map}
                       DEPENDS ${script} ${headers}
                       COMMENT "Listing the exported symbols")
    add_custom_target(${target}_export_map DEPENDS ${map})
    add_dependencies(${target} ${target}_export_map)
    target_link_options(${target} PRIVATE LINKER:--version-script=${map})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# Links every layer into the one library that hosts load.
function(vantrel_shared_library name)
    get_property(layers GLOBAL PROPERTY VANTREL_LAYERS)
    add_library(${name} SHARED)
    add_library(Vantrel::Vantrel ALIAS ${name})
    foreach(layer IN LISTS layers)
        target_sources(${name} PRIVATE $<TARGET_OBJECTS:${layer}>)
    endforeach()
    target_link_libraries(${name} PRIVATE ${layers})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
    target_compile_features(${name} PUBLIC cxx_std_20)
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
    vantrel_export_map(${name})
    # The modules that the library opens on first use.
    get_property(modules GLOBAL PROPERTY VANTREL_MODULES)
    add_dependencies(${name} ${modules})
    set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                             EXPORT_NAME Vantrel)
endfunction()

# What every executable of the tree takes in a sanitizer build: the thread sanitizer's view of the codec libraries.
# The examples run as child processes of the host tests, so they need it as much as the tests do.
function(vantrel_executable_hooks target)
    # The library opens its modules from beside the object that holds its code, which for an executable that links
    # the layers themselves is the executable: one link to each module in each folder of executables, made once.
    get_property(modules GLOBAL PROPERTY VANTREL_MODULES)
    string(MD5 folderKey ${CMAKE_CURRENT_BINARY_DIR})
    foreach(module IN LISTS modules)
        set(linker ${module}_link_${folderKey})
        if(NOT TARGET ${linker})
            get_target_property(name ${module} OUTPUT_NAME)
            get_target_property(suffix ${module} SUFFIX)
            set(link ${CMAKE_CURRENT_BINARY_DIR}/lib${name}${suffix})
            add_custom_command(OUTPUT ${link} DEPENDS ${module}
                               COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${module}> ${link})
            add_custom_target(${linker} DEPENDS ${link})
        endif()
        add_dependencies(${target} ${linker})
    endforeach()
    if(VANTREL_SANITIZERS MATCHES thread)
        target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/ThreadSanitizer.cpp)
    endif()
endfunction()

# Declares the executable <group>_tests, linked with the given libraries.
function(vantrel_test_group group)
    add_executable(${group}_tests ${PROJECT_BINARY_DIR}/Empty.cpp)
    # The standard library comes first. Otherwise GoogleTest takes a standard template from any helper that happens
    # to instantiate it, and so drags in that helper with needs that this group does not link.
    target_link_libraries(${group}_tests PRIVATE stdc++ ${ARGN} test_support)
    vantrel_executable_hooks(${group}_tests)
    if(VANTREL_SANITIZERS MATCHES address)
        target_sources(${group}_tests PRIVATE ${PROJECT_SOURCE_DIR}/cmake/LeakCheck.cpp)
    endif()
    gtest_discover_tests(${group}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT 300)
endfunction()

# Adds this folder's tests to a group.
function(vantrel_tests group)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    target_sources(${group}_tests PRIVATE ${sources})
    vantrel_subfolders()
endfunction()
