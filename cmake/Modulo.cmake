# Units with work at load and unload time, in unit order (each subsystem calls this from its own
# CMakeLists.txt; modulo/ writes the table once every folder has been read):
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
# subsystem folders are linked in by themselves):
#   norva_module_library(<static library>...)
function(norva_module_library)
  set_property(GLOBAL APPEND PROPERTY NORVA_MODULE_UNIT_LIBRARIES ${ARGN})
endfunction()
