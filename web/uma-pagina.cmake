# Writes the whole page as one .html file: the style and the scripts (the module, its
# WebAssembly and reference tables inside it) put into the page itself, so that the one
# file works opened from disk with no network and can be kept or sent as it is.
#   cmake -DORIGEM=dir -DDESTINO=file -P uma-pagina.cmake
file(READ ${ORIGEM}/index.html pagina)
file(READ ${ORIGEM}/pagina.css estilo)
string(REPLACE "<link rel=\"stylesheet\" href=\"pagina.css\">" "<style>\n${estilo}</style>" pagina "${pagina}")
foreach(script escriturador.js pagina.js)
  file(READ ${ORIGEM}/${script} texto)
  # A script ends at the first "</script" in it, wherever that is.
  string(REPLACE "</script" "<\\/script" texto "${texto}")
  string(REPLACE "<script src=\"${script}\"></script>" "<script>\n${texto}\n</script>" pagina "${pagina}")
endforeach()
if(pagina MATCHES "<script src=|<link rel=\"stylesheet\"")
  message(FATAL_ERROR "uma-pagina: a file of the page was left outside it")
endif()
file(WRITE ${DESTINO} "${pagina}")
