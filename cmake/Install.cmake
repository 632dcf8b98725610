# What `cmake --install` gives a host: the library with its soname links, the headers of include/Vantrel, the schemas
# of the documents that it reads and writes, a CMake package (find_package(Vantrel), target Vantrel::Vantrel) and a
# pkg-config file. Both descriptions locate the
# prefix from where they lie, so the copy works in whatever prefix it is installed into.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VANTREL_PACKAGE_FOLDER ${CMAKE_INSTALL_LIBDIR}/cmake/Vantrel)

install(TARGETS vantrel EXPORT VantrelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The modules that the library opens on first use lie beside it.
get_property(VANTREL_MODULES GLOBAL PROPERTY VANTREL_MODULES)
install(TARGETS ${VANTREL_MODULES} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY include/Vantrel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
# A host validates what the library gives it (EssenceInfo and the rest) and what it gives the library (settings,
# presets, edit lists) against these; the library itself reads its own embedded copies.
install(DIRECTORY resources/schemas/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrel/schemas)

install(EXPORT VantrelTargets NAMESPACE Vantrel:: DESTINATION ${VANTREL_PACKAGE_FOLDER})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/VantrelConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES cmake/Package/VantrelConfig.cmake ${PROJECT_BINARY_DIR}/package/VantrelConfigVersion.cmake
        DESTINATION ${VANTREL_PACKAGE_FOLDER})

# pkg-config names the prefix relative to the file's own folder.
function(vantrel_pkg_config_folder variable folder)
    if(IS_ABSOLUTE ${folder})
        set(${variable} ${folder} PARENT_SCOPE)
    else()
        set(${variable} "\${prefix}/${folder}" PARENT_SCOPE)
    endif()
endfunction()
file(RELATIVE_PATH VANTREL_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" VANTREL_PC_PREFIX "\${pcfiledir}/${VANTREL_PC_PREFIX}")
vantrel_pkg_config_folder(VANTREL_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
vantrel_pkg_config_folder(VANTREL_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
configure_file(cmake/Package/vantrel.pc.in ${PROJECT_BINARY_DIR}/package/vantrel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/vantrel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
