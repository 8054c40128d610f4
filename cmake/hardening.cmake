# Hardening of the optimised builds, as Debian builds its packages: checked
# buffer functions (_FORTIFY_SOURCE needs the optimiser), stack protector,
# a position-independent program, and relocations resolved at start and then
# made read-only. Debug, sanitizer and fuzzer builds go without.
include(CheckPIESupported)
check_pie_supported()
set_target_properties(korvan korvan_lib PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(NOT korvan_instrumented)
  set(korvan_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  foreach(target korvan korvan_lib)
    target_compile_options(${target} PRIVATE
      $<${korvan_optimised}:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong>)
  endforeach()
  target_link_options(korvan PRIVATE $<${korvan_optimised}:LINKER:-z,relro,-z,now>)
endif()
