# The installed library as the imported target Vantrel::Vantrel. It needs nothing else at build time: its
# own dependencies are private to libvantrel.so.
include(${CMAKE_CURRENT_LIST_DIR}/VantrelTargets.cmake)
