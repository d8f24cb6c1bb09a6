# One INTERFACE target carries the language level, warnings and strict Qt
# macros; every library, program, test and benchmark links it.
add_library(divez_options INTERFACE)
target_compile_features(divez_options INTERFACE cxx_std_20)
# Requests and records are aggregates whose every member has a default, and
# they are filled by naming the leading members only ({from, to}); that is
# the intended use, so the missing-initializer warning is off.
target_compile_options(divez_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
                       -Werror=unused-result)
target_compile_definitions(divez_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_USE_QSTRINGBUILDER
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
target_include_directories(divez_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# divez_folder_library(<name> <folder> [LINKS ...])
# Builds a static library from the .cpp/.h files directly in <folder>;
# does nothing when the folder holds no source yet.
function(divez_folder_library name folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h ${folder}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$|\\.qrc$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE divez_options ${ARG_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC divez_options ${ARG_LINKS})
endfunction()
