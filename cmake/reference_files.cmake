# The library seeks cfop.res and ncm.res beside the executable that loaded it, so the
# example tables go beside the command-line program (which the build puts beside the
# library) and beside the test executables. configure_file copies them again whenever
# a table in data/ changes.
foreach(table cfop.res ncm.res)
  configure_file(${PROJECT_SOURCE_DIR}/data/${table} ${PROJECT_BINARY_DIR}/${table} COPYONLY)
  configure_file(${PROJECT_SOURCE_DIR}/data/${table} ${PROJECT_BINARY_DIR}/tests/${table} COPYONLY)
endforeach()
