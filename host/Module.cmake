# Units with work at load and unload time, in unit order (later subsystems call this from their
# own CMakeLists.txt, which the build reads after this one):
#   norva_module_unit(<static library> <unit name> [INITIALIZATION <function>] [FINALIZATION <function>]
#                     [DEFERRED_BY <function>])
# The functions are free functions `void f()`, optionally qualified by namespaces (`ns::f`). With
# DEFERRED_BY, the load hands the initialization to `void d(void (*)())`, which runs it when it is
# needed instead of at once.
function(norva_module_unit library unit)
  cmake_parse_arguments(ARG "" "INITIALIZATION;FINALIZATION;DEFERRED_BY" "" ${ARGN})
  if(ARG_DEFERRED_BY AND NOT ARG_INITIALIZATION)
    message(FATAL_ERROR "norva_module_unit(${unit}): DEFERRED_BY without INITIALIZATION")
  endif()
  foreach(fn IN ITEMS "${ARG_INITIALIZATION}" "${ARG_FINALIZATION}" "${ARG_DEFERRED_BY}")
    if(fn AND NOT fn MATCHES "^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$")
      message(FATAL_ERROR "norva_module_unit(${unit}): '${fn}' is not a function name")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY NORVA_MODULE_UNIT_NAMES "${unit}")
  set_property(GLOBAL APPEND PROPERTY NORVA_MODULE_UNIT_INITS "-${ARG_INITIALIZATION}")
  set_property(GLOBAL APPEND PROPERTY NORVA_MODULE_UNIT_FINALS "-${ARG_FINALIZATION}")
  set_property(GLOBAL APPEND PROPERTY NORVA_MODULE_UNIT_DEFERRERS "-${ARG_DEFERRED_BY}")
  set_property(GLOBAL APPEND PROPERTY NORVA_MODULE_UNIT_LIBRARIES "${library}")
endfunction()

# Static libraries that belong in the module without load-time units (the static libraries of the
# subsystem folders mdfe, edoc, printing, slipengine, boleto, integrations and soap are linked in
# by themselves):
#   norva_module_library(<static library>...)
function(norva_module_library)
  set_property(GLOBAL APPEND PROPERTY NORVA_MODULE_UNIT_LIBRARIES ${ARGN})
endfunction()

set_property(GLOBAL PROPERTY NORVA_HOST_SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
set_property(GLOBAL PROPERTY NORVA_HOST_BINARY_DIR "${CMAKE_CURRENT_BINARY_DIR}")

# "void f();" for "f", "namespace a { void f(); }" for "a::f"; `parameters` go between the parentheses.
function(_norva_unit_declaration fn out)
  set(parameters "${ARGN}")
  string(REPLACE "::" ";" parts "${fn}")
  list(POP_BACK parts name)
  set(text "void ${name}(${parameters});")
  list(REVERSE parts)
  foreach(ns IN LISTS parts)
    set(text "namespace ${ns} { ${text} }")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The unit table of the shared library, written once every folder has been read, so that the
# units registered by later subsystems are in it; their libraries are linked into the module.
function(_norva_host_module_units)
  get_property(host_src GLOBAL PROPERTY NORVA_HOST_SOURCE_DIR)
  get_property(host_bin GLOBAL PROPERTY NORVA_HOST_BINARY_DIR)
  get_property(names GLOBAL PROPERTY NORVA_MODULE_UNIT_NAMES)
  get_property(inits GLOBAL PROPERTY NORVA_MODULE_UNIT_INITS)
  get_property(finals GLOBAL PROPERTY NORVA_MODULE_UNIT_FINALS)
  get_property(deferrers GLOBAL PROPERTY NORVA_MODULE_UNIT_DEFERRERS)
  get_property(libraries GLOBAL PROPERTY NORVA_MODULE_UNIT_LIBRARIES)
  set(NORVA_UNIT_DECLARATIONS "")
  set(NORVA_UNIT_ENTRIES "")
  list(LENGTH names count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      list(GET names ${i} name)
      list(GET inits ${i} init)
      list(GET finals ${i} final)
      list(GET deferrers ${i} deferrer)
      string(SUBSTRING "${init}" 1 -1 init)
      string(SUBSTRING "${final}" 1 -1 final)
      string(SUBSTRING "${deferrer}" 1 -1 deferrer)
      set(init_ref "nullptr")
      set(final_ref "nullptr")
      if(init)
        _norva_unit_declaration("${init}" decl)
        string(APPEND NORVA_UNIT_DECLARATIONS "${decl}\n")
        set(init_ref "&${init}")
      endif()
      if(deferrer)
        _norva_unit_declaration("${deferrer}" decl "void (*)()")
        string(APPEND NORVA_UNIT_DECLARATIONS "${decl}\n")
        set(init_ref "+[] { ${deferrer}(&${init}); }")
      endif()
      if(final)
        _norva_unit_declaration("${final}" decl)
        string(APPEND NORVA_UNIT_DECLARATIONS "${decl}\n")
        set(final_ref "&${final}")
      endif()
      string(APPEND NORVA_UNIT_ENTRIES "      {\"${name}\", ${init_ref}, ${final_ref}},\n")
    endforeach()
  endif()
  configure_file(${host_src}/LibraryUnits.cpp.in ${host_bin}/LibraryUnits.cpp @ONLY)
  # The static libraries of the module's later subsystems belong in it too.
  foreach(folder IN ITEMS mdfe edoc printing slipengine boleto integrations soap)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
      foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
          list(APPEND libraries ${t})
        endif()
      endforeach()
    endif()
  endforeach()
  if(libraries)
    list(REMOVE_DUPLICATES libraries)
    target_link_libraries(norva_host_module PUBLIC ${libraries})
  endif()
endfunction()

# The shared library libnorva_mdfe.so, beside this folder's build output: the exports over the
# module's load sequence (norva_host_module, which the tests also link in-process). Only DORude,
# Ex_F_MDFe and LibExit are exported.
if(EXISTS ${CMAKE_SOURCE_DIR}/framework/CMakeLists.txt)
  add_library(norva_host_module STATIC LibraryLoad.cpp ${CMAKE_CURRENT_BINARY_DIR}/LibraryUnits.cpp)
  target_include_directories(norva_host_module PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(norva_host_module PUBLIC norva_host norva_framework)

  add_library(norva_mdfe SHARED NorvaMDFe.cpp)
  target_link_libraries(norva_mdfe PRIVATE norva_host_module)
  set_target_properties(norva_host_module norva_mdfe PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  set_target_properties(norva_mdfe PROPERTIES
    OUTPUT_NAME norva_mdfe
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/exports.map)
  # Packed relative relocations: the loader reads some 8 KB of them instead of 800 KB.
  target_link_options(norva_mdfe PRIVATE
    -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/exports.map -Wl,--exclude-libs,ALL -Wl,--no-undefined
    -Wl,-z,pack-relative-relocs)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _norva_host_module_units)

  # The test build, libnorva_mdfe_teste.so: the same library with a fourth export that opens the
  # manager on one document family (norva-host --edoc FAMILY:IDS). It is never shipped.
  add_library(norva_mdfe_teste SHARED NorvaMDFe.cpp NorvaMDFeTeste.cpp EntradasTeste.cpp)
  target_link_libraries(norva_mdfe_teste PRIVATE norva_host_module)
  set_target_properties(norva_mdfe_teste PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    OUTPUT_NAME norva_mdfe_teste
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/exports_teste.map)
  target_link_options(norva_mdfe_teste PRIVATE
    -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/exports_teste.map -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endif()
