# Installs the built library into a temporary prefix, then builds tests/consumer against
# it twice - through find_package(Escriturador), its C and its C++ host, and through
# pkg-config - and runs the programs, whose files must equal tests/data/small-file.txt byte for byte; and the
# installed command-line program, which must write it too.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DC_COMPILER=... -DCXX_COMPILER=...
#         [-DCONFIG=...]
#         [-DPROGRAM=ON: the installed program writes the same file from an input]
#         -P run.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${shown}\n${out}\n${err}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(wanted ${SOURCE_DIR}/tests/data/small-file.txt)
file(REMOVE_RECURSE ${WORK_DIR})
set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_args})

foreach(file lib/libescriturador.so include/escriturador.h include/escriturador_exports.inc
             lib/libescriturador_cpp.a include/escriturador.hpp
             share/escriturador/cfop.res share/escriturador/ncm.res
             share/escriturador/pascal/Escriturador.pas
             share/escriturador/python/escriturador/__init__.py
             share/escriturador/python/escriturador/_exports.py
             lib/cmake/Escriturador/EscrituradorConfig.cmake lib/pkgconfig/escriturador.pc)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
set(ENV{ESCRITURADOR_TABELAS} ${prefix}/share/escriturador)

# Through find_package.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${WORK_DIR}/cmake
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake)
run(${WORK_DIR}/cmake/arquivo_pequeno ${WORK_DIR}/cmake.txt)
run(${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/cmake.txt ${wanted})
# The C++ API, linked statically.
run(${WORK_DIR}/cmake/arquivo_pequeno_cpp ${WORK_DIR}/cmake-cpp.txt)
run(${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/cmake-cpp.txt ${wanted})

# Through pkg-config, with the compiler alone.
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config not found")
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs escriturador
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know escriturador")
endif()
execute_process(COMMAND ${PKG_CONFIG} --variable=libdir escriturador
  OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} -std=c11 -Wall -Wextra -Wpedantic -Werror ${SOURCE_DIR}/tests/consumer/main.c
    ${flags} -Wl,-rpath,${libdir} -o ${WORK_DIR}/pkg-config-host)
run(${WORK_DIR}/pkg-config-host ${WORK_DIR}/pkg-config.txt)
run(${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/pkg-config.txt ${wanted})

# The installed program finds the installed library and tables through its links.
if(PROGRAM)
  unset(ENV{ESCRITURADOR_TABELAS})  # the tables linked beside the program
  run(${prefix}/bin/escriturador gerar ${SOURCE_DIR}/tests/consumer/small-file-input.txt
      -o ${WORK_DIR}/program.txt)
  run(${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/program.txt ${wanted})
endif()
message(STATUS "installed, built and run through find_package and pkg-config")
