# Installs the build into a scratch prefix and checks that the header and the library land in
# the usual places. Run as: cmake -DBUILD=<dir> -DPREFIX=<dir> -DLIBDIR=<lib> -DLIBRARY=<name> -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE status
  OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file include/kestrin/kestrin.h ${LIBDIR}/${LIBRARY})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
