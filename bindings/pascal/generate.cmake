# Writes Escriturador.pas from its template and the export list: run by the build as
#   cmake -DLIST=<exports.list> -DTEMPLATE=<Escriturador.pas.in> -DOUTPUT=<Escriturador.pas> -P generate.cmake
# where <exports.list> is exports.list.in through the C preprocessor, one line per export:
#   @ESC kind|C result|name|fields|(C parameters)
# Each C parameter form of the list has one Pascal form; a form not known here stops
# the build rather than guess a calling form. The forms are those a Delphi program
# declares, which its compiler passes as the library's exports take them:
#   ShortString* out first, no result   a function giving ShortString (the compiler passes
#                                       the caller's result buffer first)
#   ShortString* s, int32_t capacity    var s: OpenString (the compiler passes High(s)
#                                       after the address)
#   WideString* out first               var Resultado: EscWideString (see the unit)
cmake_minimum_required(VERSION 3.25)

# Words Pascal reserves (Delphi's and Free Pascal's), and Result, which a parameter
# must not hide: a parameter so named gets a trailing underscore.
set(reserved and array as asm begin case class const constructor destructor
  dispinterface div do downto else end except exports file finalization finally for
  function goto if implementation in inherited initialization inline interface is label
  library mod nil not object of operator or out packed procedure program property raise
  record repeat resourcestring result set shl shr string then threadvar to try type unit
  until uses var while with xor)

function(pascal_name name out_var)
  string(TOLOWER "${name}" lower)
  if(lower IN_LIST reserved)
    set(name "${name}_")
  endif()
  set(${out_var} "${name}" PARENT_SCOPE)
endfunction()

# One C parameter as a Pascal parameter.
function(pascal_param c out_var)
  string(STRIP "${c}" c)
  if(c MATCHES "^const ShortString\\* *([A-Za-z_0-9]+)$")
    pascal_name(${CMAKE_MATCH_1} n)
    set(p "const ${n}: ShortString")
  elseif(c MATCHES "^ShortString\\* *([A-Za-z_0-9]+)$")
    pascal_name(${CMAKE_MATCH_1} n)
    set(p "var ${n}: OpenString")
  elseif(c MATCHES "^WideString\\* *out$")
    set(p "var Resultado: EscWideString")
  elseif(c MATCHES "^WideString *([A-Za-z_0-9]+)$")
    pascal_name(${CMAKE_MATCH_1} n)
    set(p "${n}: EscWideString")
  elseif(c MATCHES "^const WideChar\\* *([A-Za-z_0-9]+)$")
    pascal_name(${CMAKE_MATCH_1} n)
    set(p "${n}: PWideChar")
  elseif(c MATCHES "^int32_t *([A-Za-z_0-9]+)$")
    pascal_name(${CMAKE_MATCH_1} n)
    set(p "${n}: Int32")
  elseif(c MATCHES "^const void\\* *([A-Za-z_0-9]+)$")
    pascal_name(${CMAKE_MATCH_1} n)
    set(p "${n}: Pointer")
  elseif(c MATCHES "^void\\*\\* *([A-Za-z_0-9]+)$")
    pascal_name(${CMAKE_MATCH_1} n)
    set(p "var ${n}: Pointer")
  else()
    message(FATAL_ERROR "Escriturador.pas: no Pascal form for the C parameter '${c}'")
  endif()
  set(${out_var} "${p}" PARENT_SCOPE)
endfunction()

function(pascal_result c out_var)
  if(c STREQUAL "void")
    set(r "")
  elseif(c STREQUAL "EscBool")
    set(r "Boolean")
  elseif(c STREQUAL "double")
    set(r "TDateTime")  # the list's only double results are dates
  elseif(c STREQUAL "ShortString")
    set(r "ShortString")
  elseif(c STREQUAL "int32_t")
    set(r "Int32")
  elseif(c STREQUAL "WideString")
    set(r "EscWideString")
  else()
    message(FATAL_ERROR "Escriturador.pas: no Pascal form for the C result '${c}'")
  endif()
  set(${out_var} "${r}" PARENT_SCOPE)
endfunction()

# "(a, b)" as the list of Pascal parameters, each on its own line after the first, and
# the names of the parameters as a call passes them. In the host's form (raw OFF) a
# modifiable ShortString's capacity is no parameter of its own: it is High(s) of the
# open string before it, and the call passes "@s, High(s)". In the raw form (the
# export's own) the string is its address and the capacity a parameter.
function(pascal_params c_params raw out_var names_var)
  string(REGEX REPLACE "^ *\\((.*)\\) *$" "\\1" inner "${c_params}")
  string(STRIP "${inner}" inner)
  set(params "")
  set(names "")
  if(NOT inner STREQUAL "void" AND NOT inner STREQUAL "")
    string(REPLACE "," ";" parts "${inner}")
    set(open_string OFF)
    foreach(part IN LISTS parts)
      if(open_string)
        if(NOT part MATCHES "^ *int32_t *capacity *$")
          message(FATAL_ERROR "Escriturador.pas: a modifiable ShortString without its capacity")
        endif()
        set(open_string OFF)
        if(NOT raw)
          continue()
        endif()
      endif()
      pascal_param("${part}" p)
      string(REGEX REPLACE "^(const |var |out )?([A-Za-z_0-9]+):.*$" "\\2" n "${p}")
      if(p MATCHES "OpenString$")
        set(open_string ON)
        if(raw)
          set(p "${n}: Pointer")
        else()
          set(n "@${n}, High(${n})")
        endif()
      endif()
      list(APPEND params "${p}")
      list(APPEND names "${n}")
    endforeach()
  endif()
  string(REPLACE ";" ";\n    " params "${params}")
  set(${out_var} "${params}" PARENT_SCOPE)
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()

function(pascal_signature name params result out_var)
  if(NOT params STREQUAL "")
    set(params "(${params})")
  endif()
  if(result STREQUAL "")
    set(${out_var} "procedure ${name}${params}" PARENT_SCOPE)
  else()
    set(${out_var} "function ${name}${params}: ${result}" PARENT_SCOPE)
  endif()
endfunction()

set(calling "{$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}")
file(STRINGS "${LIST}" lines REGEX "^@ESC ")
set(externals "")
set(wide_interface "")
set(wide_implementation "")
set(open_implementation "")
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^@ESC ([A-Z_]+)\\|([^|]*)\\|([A-Za-z_0-9]+)\\|([0-9]+)\\|(.*)$")
    message(FATAL_ERROR "Escriturador.pas: unreadable line of the export list: ${line}")
  endif()
  set(kind ${CMAKE_MATCH_1})
  set(ret ${CMAKE_MATCH_2})
  set(name ${CMAKE_MATCH_3})
  set(c_params "${CMAKE_MATCH_5}")
  # A ShortString result: the function's own result, whose buffer the compiler passes
  # first.
  if(kind STREQUAL "RECORD")
    set(ret ShortString)
  elseif(ret STREQUAL "void" AND c_params MATCHES "^ *\\( *ShortString\\* *out *(,(.*))?\\) *$")
    set(ret ShortString)
    set(c_params "(${CMAKE_MATCH_2})")
  elseif(kind STREQUAL "RECORD_WIDE")
    string(REGEX REPLACE "^ *\\(" "(WideString* out, " c_params "${c_params}")
  endif()
  pascal_params("${c_params}" OFF params names)
  pascal_result("${ret}" result)
  pascal_signature(${name} "${params}" "${result}" signature)
  if(params MATCHES "OpenString")
    # Free Pascal passes no High(s) to a cdecl routine (only to Pascal conventions and
    # stdcall), so the unit passes it itself: the export is declared in its raw form
    # under another name, behind a routine of the host's form.
    pascal_params("${c_params}" ON raw_params raw_names)
    pascal_signature(Esc${name} "${raw_params}" "${result}" raw_signature)
    string(REPLACE ";" ", " args "${names}")
    string(APPEND externals "${signature};\n")
    string(APPEND open_implementation "${raw_signature}; ${calling};\n"
      "  external EscrituradorLib name '${name}';\n\n"
      "${signature};\nbegin\n  Esc${name}(${args});\nend;\n\n")
  else()
    string(APPEND externals "${signature}; ${calling};\n"
      "  external EscrituradorLib name '${name}';\n")
  endif()
  math(EXPR count "${count} + 1")

  # A record whose line is a wide string also gets a function giving a UnicodeString.
  if(kind STREQUAL "RECORD_WIDE")
    list(REMOVE_AT names 0)
    string(REGEX REPLACE "^var Resultado: EscWideString;\n *" "" fields_only "${params}")
    string(REPLACE ";" ", " args "${names}")
    set(head "function ${name}U(${fields_only}): UnicodeString;\n")
    string(APPEND wide_interface "${head}")
    string(APPEND wide_implementation "${head}var\n  w: EscWideString;\nbegin\n"
      "  w := nil;\n  ${name}(w, ${args});\n  Result := EscWideParaUnicode(w);\n"
      "  Libera_WideString(w);\nend;\n\n")
  endif()
endforeach()

set(ESC_EXPORT_COUNT ${count})
set(ESC_EXTERNALS "${externals}")
set(ESC_WIDE_RECORDS_INTERFACE "${wide_interface}")
set(ESC_WIDE_RECORDS_IMPLEMENTATION "${wide_implementation}")
set(ESC_OPEN_STRINGS_IMPLEMENTATION "${open_implementation}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
