# Builds the core and the page's module to WebAssembly with the Emscripten of the
# system (Debian: emscripten), wherever its own CMake toolchain file lies.
find_program(EMCC_PROGRAM emcc REQUIRED)
get_filename_component(_emcc_real "${EMCC_PROGRAM}" REALPATH)
get_filename_component(_emscripten_root "${_emcc_real}" DIRECTORY)
foreach(_candidate "$ENV{EMSCRIPTEN}" "${_emscripten_root}" /usr/share/emscripten /usr/lib/emscripten)
  if(_candidate AND EXISTS "${_candidate}/cmake/Modules/Platform/Emscripten.cmake")
    include("${_candidate}/cmake/Modules/Platform/Emscripten.cmake")
    return()
  endif()
endforeach()
message(FATAL_ERROR "Emscripten's CMake toolchain file not found beside ${EMCC_PROGRAM}")
