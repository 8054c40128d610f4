# libFuzzer targets, built only on request with clang:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKORVAN_FUZZ=ON \
#     -DKORVAN_BUILD_TESTS=OFF -DKORVAN_BUILD_BENCH=OFF
# The library is instrumented for coverage and both sanitizers, so a finding
# anywhere in the program code stops the fuzzer with a report.
if(NOT KORVAN_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "KORVAN_FUZZ needs clang; the fuzz targets are not built")
  return()
endif()

set(korvan_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
target_compile_options(korvan_lib PRIVATE -fsanitize=fuzzer-no-link ${korvan_fuzz_sanitizers})
target_link_options(korvan PRIVATE -fsanitize=fuzzer-no-link ${korvan_fuzz_sanitizers})

file(GLOB korvan_fuzz_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
foreach(source IN LISTS korvan_fuzz_sources)
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${korvan_fuzz_sanitizers})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer ${korvan_fuzz_sanitizers})
  target_link_libraries(${name} PRIVATE korvan_lib)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endforeach()
