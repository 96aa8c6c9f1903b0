# Installs the build into a scratch prefix and checks the core for custom parsers there: the
# installed headers are those that core/BaseParser.h, core/Kestrin.h, core/Errors.h and
# core/BaseTransferParser.h include, directly or not, and no others; then builds the guide to
# custom parsers (docs/custom-parsers.md) as a project of its own against the installed tree
# alone, with find_package(OrvaneKestrin) and the target OrvaneKestrin::Core, its code copied
# from the guide's code blocks as they stand, and checks that it gives the guide's answers.
# Run as: cmake -DBUILD=<dir> -DPREFIX=<dir> -DLIBDIR=<lib> -DSOURCE=<source tree> -DCXX=<compiler>
#   -DGENERATOR=<generator> [-DSANITIZE=<sanitizers>] -P CheckInstallCore.cmake
cmake_policy(VERSION 3.20)
set(work ${PREFIX}-work)
file(REMOVE_RECURSE ${PREFIX} ${work})
file(MAKE_DIRECTORY ${work}/project)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE status
  OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file ${LIBDIR}/libkestrin_core.a ${LIBDIR}/cmake/OrvaneKestrin/OrvaneKestrinConfig.cmake
    ${LIBDIR}/cmake/OrvaneKestrin/OrvaneKestrinTargets.cmake
    ${LIBDIR}/cmake/OrvaneKestrin/OrvaneKestrinCoreTargets.cmake)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The headers: every quoted include of an installed header is installed too, and every
# installed header is reached from the four that custom parsers include.
set(include ${PREFIX}/include/orvane-kestrin)
file(GLOB_RECURSE installed RELATIVE ${include} ${include}/*)
set(reached "")
set(pending core/BaseParser.h core/Kestrin.h core/Errors.h core/BaseTransferParser.h)
while(pending)
  list(POP_FRONT pending header)
  if(header IN_LIST reached)
    continue()
  endif()
  if(NOT header IN_LIST installed)
    message(FATAL_ERROR "not installed: ${header}, which the installed headers include")
  endif()
  list(APPEND reached ${header})
  file(STRINGS ${include}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
    list(APPEND pending ${included})
  endforeach()
endwhile()
list(REMOVE_ITEM installed ${reached})
if(installed)
  message(FATAL_ERROR "installed, but included by none of the core's headers: ${installed}")
endif()

# The guide's code blocks: those that start at the left margin stand at file scope, the
# indented one (the parse) in a test's body.
file(READ ${SOURCE}/docs/custom-parsers.md guide)
set(code "")
set(parse "")
string(FIND "${guide}" "```cpp\n" at)
while(at GREATER -1)
  math(EXPR at "${at} + 7")
  string(SUBSTRING "${guide}" ${at} -1 guide)
  string(FIND "${guide}" "```\n" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "a code block of the guide does not end")
  endif()
  string(SUBSTRING "${guide}" 0 ${end} block)
  if(block MATCHES "^[ \t]")
    string(APPEND parse "${block}")
  else()
    string(APPEND code "${block}\n")
  endif()
  string(SUBSTRING "${guide}" ${end} -1 guide)
  string(FIND "${guide}" "```cpp\n" at)
endwhile()
if(code STREQUAL "" OR parse STREQUAL "")
  message(FATAL_ERROR "the guide's code blocks are not found")
endif()
file(WRITE ${work}/project/GuideCode.inc "${code}")
file(WRITE ${work}/project/GuideParse.inc "${parse}")

# A program built against a sanitized library needs the sanitizer runtime too.
set(sanitize_flags "")
if(SANITIZE)
  set(sanitize_flags -fsanitize=${SANITIZE})
endif()

file(WRITE ${work}/project/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)
project(HarborSubGuide CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
find_package(OrvaneKestrin 1.0 REQUIRED COMPONENTS Core)
find_package(GTest REQUIRED)
add_executable(guide ${CMAKE_CURRENT_LIST_DIR}/InstalledGuideProgram.cpp)
target_include_directories(guide PRIVATE \${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(guide PRIVATE OrvaneKestrin::Core GTest::gtest)
target_compile_options(guide PRIVATE -Wall -Wextra -Werror)
")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${work}/project -B ${work}/project/build -G ${GENERATOR}
          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${PREFIX} "-DCMAKE_CXX_FLAGS=${sanitize_flags}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(status EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${work}/project/build
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the guide's program does not build with find_package(OrvaneKestrin):\n${output}")
endif()
execute_process(COMMAND ${work}/project/build/guide ${SOURCE}/docs/custom-parsers.md
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the guide's program does not give the guide's answers:\n${output}${errors}")
endif()
message(STATUS "${output}")

file(REMOVE_RECURSE ${PREFIX} ${work})
