# The browser build's libraries (emscripten). Nothing is downloaded and emscripten's ports are not
# used: the header-only libraries are Debian's own headers (GLM, nlohmann-json, fmt in its
# header-only form, stb), and SQLite and Bullet are compiled here from their Debian sources, which
# scripts/bootstrap_web unpacks under build/web-src/ (SQLite's amalgamation is generated from them by
# scripts/build_web). The targets carry the same names as the desktop's, so engine/ and game/ link
# the same way on both.
set(BRIO_WEB_SRC "${CMAKE_SOURCE_DIR}/build/web-src" CACHE PATH "Unpacked Debian sources (scripts/bootstrap_web)")
set(BRIO_WEB_SQLITE "${CMAKE_SOURCE_DIR}/build/web-deps/sqlite" CACHE PATH "SQLite amalgamation (scripts/build_web)")

# Debian's header-only libraries, through a folder of links to them alone: putting /usr/include
# itself on the path would mix the machine's C library into the browser's.
set(_sysinc "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_sysinc}")
foreach(pair "glm=/usr/include/glm" "nlohmann=/usr/include/nlohmann" "fmt=/usr/include/fmt"
             "stb=/usr/include/stb")
  string(REPLACE "=" ";" kv "${pair}")
  list(GET kv 0 name)
  list(GET kv 1 target)
  if(NOT EXISTS "${target}")
    message(FATAL_ERROR "The browser build needs ${target} (scripts/bootstrap installs it)")
  endif()
  file(CREATE_LINK "${target}" "${_sysinc}/${name}" SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${_sysinc}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_sysinc}")
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE "${_sysinc}")
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE "${_sysinc}/stb")
add_library(Threads::Threads INTERFACE IMPORTED)

# SQLite: the amalgamation of Debian's source, single-threaded, without WAL (the browser's file
# system has no shared memory; the store falls back to a rollback journal and says so).
if(NOT EXISTS "${BRIO_WEB_SQLITE}/sqlite3.c")
  message(FATAL_ERROR "No SQLite amalgamation in ${BRIO_WEB_SQLITE}: run scripts/build_web")
endif()
add_library(brio_web_sqlite STATIC "${BRIO_WEB_SQLITE}/sqlite3.c")
target_include_directories(brio_web_sqlite SYSTEM PUBLIC "${BRIO_WEB_SQLITE}")
target_compile_definitions(brio_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_WAL=1
                           SQLITE_OMIT_LOAD_EXTENSION=1 SQLITE_OMIT_DEPRECATED=1 SQLITE_DQS=0
                           SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_SHARED_CACHE=1)
target_compile_options(brio_web_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS brio_web_sqlite)

# Bullet: the three libraries the engine uses, each from its single-file unity source.
file(GLOB _bullet LIST_DIRECTORIES true "${BRIO_WEB_SRC}/bullet-*")
list(FILTER _bullet EXCLUDE REGEX "\\.(dsc|xz|gz)$")
if(NOT _bullet)
  message(FATAL_ERROR "No Bullet source in ${BRIO_WEB_SRC}: run scripts/bootstrap_web")
endif()
list(GET _bullet 0 _bullet)
add_library(brio_web_bullet STATIC "${_bullet}/src/btLinearMathAll.cpp" "${_bullet}/src/btBulletCollisionAll.cpp"
                                   "${_bullet}/src/btBulletDynamicsAll.cpp")
target_include_directories(brio_web_bullet SYSTEM PUBLIC "${_bullet}/src")
target_compile_options(brio_web_bullet PRIVATE -w)
add_library(PkgConfig::BULLET ALIAS brio_web_bullet)

# wasm-ld links our libraries whole, as the desktop's linker does (brio_link).
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# stb's image loading and font rasterising: Debian's headers, with their implementations compiled
# here (the desktop links Debian's libstb).
# (Written only when its text changes, so a new configure rebuilds nothing.)
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/web-stb.c"
     CONTENT "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n")
add_library(brio_web_stb STATIC "${CMAKE_BINARY_DIR}/web-stb.c")
target_include_directories(brio_web_stb SYSTEM PUBLIC "${_sysinc}/stb")
target_compile_options(brio_web_stb PRIVATE -w)
target_link_libraries(PkgConfig::STB INTERFACE brio_web_stb)
