# What `cmake --install` puts in place, and the two ways a C or C++ project finds it:
#
#   lib/libescriturador.so (bin/Escriturador.dll)     the library
#   include/escriturador.h, escriturador_exports*.inc  the C header and its export list
#   include/escriturador_session.h                    the session interface
#   include/escriturador.hpp, lib/libescriturador_cpp.a the C++ API, its core built in
#   share/escriturador/cfop.res, ncm.res               the example reference tables
#   share/escriturador/pascal/Escriturador.pas         the Pascal unit
#   share/escriturador/python/escriturador/            the Python module
#   share/escriturador/escriturador.html               the web page as one file, when built
#   lib/python3/dist-packages/escriturador.pth         its folder, for Debian's python3
#   bin/escriturador                                   the command-line program
#   lib/cmake/Escriturador/                            find_package(Escriturador):
#                                                      the targets Escriturador::escriturador
#                                                      and Escriturador::escriturador_cpp
#   lib/pkgconfig/escriturador.pc                      pkg-config escriturador
#   share/doc/escriturador/guia/                       the guide (Portuguese), and beside
#                                                      it the page's pictures it shows
#
# The program loads the library and reads the tables beside its own executable. On
# Linux it lives in libexec/escriturador/ with links to the library and the tables, and
# bin/escriturador links to it (the executable's path is read with links resolved). On
# Windows it goes to bin/ beside the DLL, and the tables too.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ESC_DATADIR ${CMAKE_INSTALL_DATADIR}/escriturador)
set(ESC_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Escriturador)

install(TARGETS escriturador EXPORT EscrituradorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The C++ API's static library: the core, for hosts that want sessions of their own.
install(TARGETS escriturador_core EXPORT EscrituradorTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The export list's files are taken as they are at install time, sub-lists included.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "escriturador.h"
                 PATTERN "escriturador.hpp"
                 PATTERN "escriturador_session.h"
                 PATTERN "escriturador_exports*.inc")
install(FILES ${PROJECT_SOURCE_DIR}/data/cfop.res ${PROJECT_SOURCE_DIR}/data/ncm.res
  DESTINATION ${ESC_DATADIR})
# The guide keeps the layout of docs/: its pages link to the pictures one folder up.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/escriturador
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png"
  PATTERN "terminal" EXCLUDE)  # the sessions the pages quote
if(DEFINED ESCRITURADOR_PASCAL_UNIT)
  install(FILES ${ESCRITURADOR_PASCAL_UNIT} DESTINATION ${ESC_DATADIR}/pascal)
endif()
# The web page as one file comes from the WebAssembly build (preset wasm, target
# escriturador_pagina); it is taken when that build made it.
set(ESCRITURADOR_PAGINA ${PROJECT_SOURCE_DIR}/build/wasm/web/escriturador.html CACHE FILEPATH
  "The web page as one file, put in the packages when it exists")
install(FILES ${ESCRITURADOR_PAGINA} DESTINATION ${ESC_DATADIR} OPTIONAL)
if(DEFINED ESCRITURADOR_PYTHON_PACKAGE)
  install(DIRECTORY ${ESCRITURADOR_PYTHON_PACKAGE} DESTINATION ${ESC_DATADIR}/python
    PATTERN "__pycache__" EXCLUDE)
  # A path file in Debian's folder of Python packages, so that where PREFIX is /usr (the
  # Debian package) python3 finds the module with no path set. Its line is relative to
  # its own folder; under any other prefix the file is inert.
  set(ESC_PYTHON_SITEDIR lib/python3/dist-packages)
  file(RELATIVE_PATH pth_to_module /${ESC_PYTHON_SITEDIR} /${ESC_DATADIR}/python)
  file(WRITE ${PROJECT_BINARY_DIR}/escriturador.pth "${pth_to_module}\n")
  install(FILES ${PROJECT_BINARY_DIR}/escriturador.pth DESTINATION ${ESC_PYTHON_SITEDIR})
endif()

if(TARGET escriturador_cli)
  if(WIN32)
    install(TARGETS escriturador_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/data/cfop.res ${PROJECT_SOURCE_DIR}/data/ncm.res
      DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    set(ESC_PROGRAMDIR ${CMAKE_INSTALL_LIBEXECDIR}/escriturador)
    install(TARGETS escriturador_cli RUNTIME DESTINATION ${ESC_PROGRAMDIR})
    # Relative links, so that the installed tree may be moved as a whole.
    file(RELATIVE_PATH to_lib /${ESC_PROGRAMDIR} /${CMAKE_INSTALL_LIBDIR})
    file(RELATIVE_PATH to_data /${ESC_PROGRAMDIR} /${ESC_DATADIR})
    file(RELATIVE_PATH to_program /${CMAKE_INSTALL_BINDIR} /${ESC_PROGRAMDIR})
    install(CODE "
      set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
      file(MAKE_DIRECTORY \"\${root}/${CMAKE_INSTALL_BINDIR}\")
      foreach(link_target
              \"${to_lib}/libescriturador.so;${ESC_PROGRAMDIR}/libescriturador.so\"
              \"${to_data}/cfop.res;${ESC_PROGRAMDIR}/cfop.res\"
              \"${to_data}/ncm.res;${ESC_PROGRAMDIR}/ncm.res\"
              \"${to_program}/escriturador;${CMAKE_INSTALL_BINDIR}/escriturador\")
        list(GET link_target 0 target)
        list(GET link_target 1 link)
        message(STATUS \"Linking: \${root}/\${link} -> \${target}\")
        file(CREATE_LINK \"\${target}\" \"\${root}/\${link}\" SYMBOLIC)
      endforeach()")
  endif()
endif()

# find_package(Escriturador): the imported target Escriturador::escriturador.
install(EXPORT EscrituradorTargets NAMESPACE Escriturador:: DESTINATION ${ESC_CMAKEDIR})
file(RELATIVE_PATH config_to_data /${ESC_CMAKEDIR} /${ESC_DATADIR})
file(WRITE ${PROJECT_BINARY_DIR}/EscrituradorConfig.cmake
  "# Escriturador: the library of SINTEGRA and fiscal-printer file lines.\n"
  "# Gives the imported targets Escriturador::escriturador (the shared library and its C\n"
  "# header), Escriturador::escriturador_cpp (the C++ API, a static library) and\n"
  "# ESCRITURADOR_TABLES_DIR, the folder of the example reference tables.\n"
  "include(\${CMAKE_CURRENT_LIST_DIR}/EscrituradorTargets.cmake)\n"
  "get_filename_component(ESCRITURADOR_TABLES_DIR\n"
  "  \"\${CMAKE_CURRENT_LIST_DIR}/${config_to_data}\" ABSOLUTE)\n")
write_basic_package_version_file(${PROJECT_BINARY_DIR}/EscrituradorConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/EscrituradorConfig.cmake
              ${PROJECT_BINARY_DIR}/EscrituradorConfigVersion.cmake
  DESTINATION ${ESC_CMAKEDIR})

# pkg-config escriturador: paths relative to the .pc file, so that any prefix works.
file(RELATIVE_PATH pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
file(WRITE ${PROJECT_BINARY_DIR}/escriturador.pc
  "prefix=\${pcfiledir}/${pc_to_prefix}\n"
  "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n"
  "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n"
  "tablesdir=\${prefix}/${ESC_DATADIR}\n"
  "\n"
  "Name: Escriturador\n"
  "Description: Lines of the SINTEGRA magnetic file and of the fiscal-printer electronic file\n"
  "Version: ${PROJECT_VERSION}\n"
  "Libs: -L\${libdir} -lescriturador\n"
  "Cflags: -I\${includedir}\n")
install(FILES ${PROJECT_BINARY_DIR}/escriturador.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The consumer project in tests/consumer, built against an installed copy in a
# temporary prefix through find_package and through pkg-config, then run.
# (Not under the sanitizers: the consumer is not instrumented.)
string(FIND "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}" "-fsanitize" flagged)
if(ESCRITURADOR_TESTS AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND NOT ESCRITURADOR_SANITIZE
   AND flagged EQUAL -1)
  if(TARGET escriturador_cli)
    set(with_program ON)
  else()
    set(with_program OFF)
  endif()
  add_test(NAME Install.Consumer
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPROGRAM=${with_program}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DCONFIG=$<CONFIG>
            -DWORK_DIR=${PROJECT_BINARY_DIR}/tests/consumer
            -DC_COMPILER=${CMAKE_C_COMPILER} -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
            -P ${PROJECT_SOURCE_DIR}/tests/consumer/run.cmake)
  set_tests_properties(Install.Consumer PROPERTIES TIMEOUT 300)

  # The README's host recipes, run as printed against an install in a temporary prefix.
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME Readme.Recipes
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/recipes/run.py
              --source-dir ${PROJECT_SOURCE_DIR} --build-dir ${PROJECT_BINARY_DIR})
    set_tests_properties(Readme.Recipes PROPERTIES TIMEOUT 600)
  endif()
endif()

# A Debian package of the same tree: cpack -G DEB in the build directory.
set(CPACK_PACKAGE_NAME escriturador)
set(CPACK_PACKAGE_VENDOR "Escriturador")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Lines of the SINTEGRA magnetic file and of the fiscal-printer electronic file")
set(CPACK_PACKAGE_INSTALL_DIRECTORY escriturador)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Escriturador")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3, fp-compiler, pkgconf")
set(CPACK_GENERATOR DEB)
include(CPack)
