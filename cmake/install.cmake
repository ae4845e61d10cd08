# `cmake --install` gives a game's own build what it needs to make code modules: the player, the library, the public
# headers under include/quar/ (so that "core/byte_array.h" still names one) and the package of find_package(Quar).
include(GNUInstallDirs)

# The headers that only the library's own sources and the player include: the boot chain, which the player runs, and
# the plumbing beneath the services. They are not installed, so that no game comes to rely on them; the install test
# compiles every header that is installed against the installed tree alone.
set(QUAR_INTERNAL_HEADERS
  platform/base/byte_reader.h     # the library's cursor over outside bytes; games read through ByteArray
  platform/base/memory_stream.h   # a stream over bytes for the readers of documents
  platform/system/web_transfer.h  # the transfer thread behind WebRequest
  net/send_queue.h                # the bytes in flight of one connection
  launcher/assets_loader.h        # the boot chain
  launcher/game_pre_update.h
  launcher/inspector_tool.h
  launcher/lib_updater.h
  launcher/main_coroutine.h
  launcher/persistent_host.h
  launcher/splash_movie.h
  launcher/version_list.h
  launcher/www_loader.h
)
set(internal_header_rules)
foreach(header IN LISTS QUAR_INTERNAL_HEADERS)
  string(REPLACE "." "[.]" header "${header}")
  list(APPEND internal_header_rules REGEX "/${header}$" EXCLUDE)
endforeach()

target_include_directories(quar INTERFACE "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/quar>")
install(TARGETS quar EXPORT QuarTargets LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(DIRECTORY platform core text assets net map launcher
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/quar" FILES_MATCHING PATTERN "*.h" PATTERN tools EXCLUDE ${internal_header_rules}
)
if(QUAR_LIBCXX)
  target_include_directories(quar SYSTEM INTERFACE "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/quar/bundled>")
  install(FILES ${QUAR_BUNDLED_HEADERS} DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/quar/bundled")
endif()
install(EXPORT QuarTargets NAMESPACE Quar:: DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/Quar")
install(FILES cmake/QuarConfig.cmake DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/Quar")

# The installed player finds the library beside it, wherever the tree was installed.
file(RELATIVE_PATH library_from_player "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(quar-player PROPERTIES INSTALL_RPATH "$ORIGIN/${library_from_player}")
install(TARGETS quar-player RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
