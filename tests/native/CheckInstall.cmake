# Installs the build into a scratch prefix and checks that the header, the library, the
# pkg-config file and the CMake package land in the usual places; then builds the C host
# against the installed tree alone, once with `pkg-config --cflags --libs` and once with
# find_package, and checks that each built host answers a title as the build's own host does.
# Run as: cmake -DBUILD=<dir> -DPREFIX=<dir> -DLIBDIR=<lib> -DLIBRARY=<name> -DCC=<compiler>
#   -DPKG_CONFIG=<pkg-config> -DGENERATOR=<generator> -DHOST=<built host> -DHOST_SOURCE=<host .c>
#   [-DSANITIZE=<sanitizers>] -P CheckInstall.cmake
set(title "[VCB-Studio] Houkago no Pleiades [01][Ma10p_720p][x265_flac_aac].mkv")
set(work ${PREFIX}-work)
file(REMOVE_RECURSE ${PREFIX} ${work})
file(MAKE_DIRECTORY ${work})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE status
  OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file include/kestrin/kestrin.h ${LIBDIR}/${LIBRARY} ${LIBDIR}/pkgconfig/orvane-kestrin.pc
    ${LIBDIR}/cmake/OrvaneKestrin/OrvaneKestrinConfig.cmake)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# A host built against a sanitized library needs the sanitizer runtime too.
set(sanitize_flags "")
if(SANITIZE)
  set(sanitize_flags -fsanitize=${SANITIZE})
endif()

# Runs a host on the title with the installed library on the loader's path; its reply must be
# the build's own host's reply.
execute_process(COMMAND ${HOST} ${title} OUTPUT_VARIABLE expected RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT expected MATCHES "\"Title\":\"Houkago no Pleiades\"")
  message(FATAL_ERROR "the build's host failed on the title: ${expected}")
endif()
function(check_host host)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${PREFIX}/${LIBDIR} ${host} ${title}
    OUTPUT_VARIABLE reply ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT reply STREQUAL expected)
    message(FATAL_ERROR "${host} answered\n  ${reply}${errors}instead of\n  ${expected}")
  endif()
endfunction()

# pkg-config, looking only at the installed tree.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${PREFIX}/${LIBDIR}/pkgconfig PKG_CONFIG_PATH=
          ${PKG_CONFIG} --cflags --libs orvane-kestrin
  OUTPUT_VARIABLE flags RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not find orvane-kestrin")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND ${CC} ${sanitize_flags} ${HOST_SOURCE} ${flags} -o ${work}/host-pkg-config
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the host does not build with: ${flags}")
endif()
check_host(${work}/host-pkg-config)

# CMake's find_package.
file(WRITE ${work}/project/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)
project(KestrinHost C)
find_package(OrvaneKestrin 1.0 REQUIRED)
add_executable(host ${HOST_SOURCE})
target_link_libraries(host PRIVATE OrvaneKestrin::Native)
")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${work}/project -B ${work}/project/build -G ${GENERATOR}
          -DCMAKE_C_COMPILER=${CC} -DCMAKE_PREFIX_PATH=${PREFIX} "-DCMAKE_C_FLAGS=${sanitize_flags}"
  RESULT_VARIABLE status OUTPUT_QUIET)
if(status EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${work}/project/build RESULT_VARIABLE status OUTPUT_QUIET)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the host does not build with find_package(OrvaneKestrin)")
endif()
check_host(${work}/project/build/host)

file(REMOVE_RECURSE ${PREFIX} ${work})
