# brio_target_defaults(target): the warning set and sanitizers every project target uses.
function(brio_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                         -Wnon-virtual-dtor -Wno-missing-field-initializers)
  if(BRIO_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(BRIO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(BRIO_FUZZ)
    # Coverage for libFuzzer in every library; only the fuzz targets link its main.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# brio_sources(var dir...): every .cpp under the given folders, so adding a file needs no edit here.
function(brio_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND all ${found})
  endforeach()
  list(SORT all)
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# brio_library(name dir): a static library of every .cpp under dir (an interface library while the
# folder is still empty, so a new layer can land before its first source).
function(brio_library name dir)
  add_library(${name}_api INTERFACE)
  brio_sources(srcs ${dir})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    brio_target_defaults(${name})
    target_link_libraries(${name} PUBLIC ${name}_api)
    set(${name}_SCOPE PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${name}_api)
    set(${name}_SCOPE INTERFACE PARENT_SCOPE)
  endif()
endfunction()

# brio_link(target scope lib...): how our own libraries are linked. Libraries depend on each other
# only for headers and usage requirements (the *_api interface targets); an executable links every
# one of our libraries it needs exactly once and whole, so that component types and other
# self-registering pieces are never dropped by the linker for want of a direct reference.
function(brio_link target scope)
  get_target_property(kind ${target} TYPE)
  set(ours)
  foreach(lib ${ARGN})
    if(lib MATCHES "^brio_")
      list(APPEND ours ${lib})
    else()
      target_link_libraries(${target} ${scope} ${lib})
    endif()
  endforeach()
  if(NOT kind STREQUAL "EXECUTABLE")
    foreach(lib ${ours})
      target_link_libraries(${target} ${scope} ${lib}_api)
    endforeach()
    return()
  endif()
  # Our libraries depend on the engine; the game's tools and programs need it linked too.
  list(APPEND ours brio_engine)
  list(REMOVE_DUPLICATES ours)
  foreach(lib ${ours})
    get_target_property(libkind ${lib} TYPE)
    if(libkind STREQUAL "STATIC_LIBRARY")
      target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    else()
      target_link_libraries(${target} ${scope} ${lib})
    endif()
  endforeach()
endfunction()
