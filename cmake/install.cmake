# `cmake --install` gives a game's own build what it needs to make code modules: the player, the library, the headers
# under include/quar/ (so that "core/byte_array.h" still names one) and the package of find_package(Quar).
include(GNUInstallDirs)

target_include_directories(quar INTERFACE "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/quar>")
install(TARGETS quar EXPORT QuarTargets LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(DIRECTORY platform core text assets net map launcher
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/quar" FILES_MATCHING PATTERN "*.h" PATTERN tools EXCLUDE
)
install(EXPORT QuarTargets NAMESPACE Quar:: DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/Quar")
install(FILES cmake/QuarConfig.cmake DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/Quar")

# The installed player finds the library beside it, wherever the tree was installed.
file(RELATIVE_PATH library_from_player "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(quar-player PROPERTIES INSTALL_RPATH "$ORIGIN/${library_from_player}")
install(TARGETS quar-player RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
