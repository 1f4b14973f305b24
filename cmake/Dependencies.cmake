# Imported targets for the Linux libraries the platform layer stands on.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2 pango harfbuzz fontconfig freetype2)
# The desktop portal (file chooser, opening files) is reached over D-Bus through GIO, which Pango already brings.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux libwebpmux)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# SDL's headers only: platform/host opens the library when it makes a window, so headless runs never map it.
add_library(vantor_sdl_headers INTERFACE)
target_include_directories(vantor_sdl_headers INTERFACE ${SDL2_INCLUDE_DIRS})
target_compile_options(vantor_sdl_headers INTERFACE ${SDL2_CFLAGS_OTHER})
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil libavdevice)
# FFmpeg's headers only: platform/av opens the libraries itself on first use (their major versions from these
# headers), so the program starts without mapping libavcodec and the codec libraries it pulls in.
add_library(vantor_ffmpeg_headers INTERFACE)
target_include_directories(vantor_ffmpeg_headers INTERFACE ${FFMPEG_INCLUDE_DIRS})
target_compile_options(vantor_ffmpeg_headers INTERFACE ${FFMPEG_CFLAGS_OTHER})
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# libcurl's headers only: platform/net opens the library with the first transfer or address it parses, so the
# program starts without mapping it and the TLS and directory libraries it pulls in.
add_library(vantor_curl_headers INTERFACE)
target_include_directories(vantor_curl_headers INTERFACE ${CURL_INCLUDE_DIRS})
target_compile_options(vantor_curl_headers INTERFACE ${CURL_CFLAGS_OTHER})
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libcrypto)
# libcrypto's headers only: platform/net opens the library with the first digest it makes, so the program starts
# without mapping and relocating it (about a millisecond and a half of every launch, which makes none).
add_library(vantor_crypto_headers INTERFACE)
target_include_directories(vantor_crypto_headers INTERFACE ${OPENSSL_INCLUDE_DIRS})
target_compile_options(vantor_crypto_headers INTERFACE ${OPENSSL_CFLAGS_OTHER})
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)

find_library(GIF_LIBRARY gif REQUIRED)
add_library(vantor_giflib INTERFACE)
target_link_libraries(vantor_giflib INTERFACE ${GIF_LIBRARY})

find_package(SQLiteCpp REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(GTest REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# One static library per module folder, built from every source file in it, so adding a file needs no
# build edit. DEPS are public (the module's headers use them), PRIVATE_DEPS only its sources; ALONE names files
# (relative to the folder) compiled on their own, not in a unit with others.
function(vantor_module name)
    cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS;ALONE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    # A sub-folder with a CMakeLists.txt of its own is a module of its own (shell/screens above controls).
    file(GLOB_RECURSE nested LIST_DIRECTORIES false RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(marker ${nested})
        get_filename_component(folder ${marker} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    endforeach()
    if(NOT sources)
        # A module folder started but still empty links as nothing, so its dependants build meanwhile.
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${M_DEPS})
        return()
    endif()
    list(TRANSFORM M_ALONE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    vantor_units(units ${name} SOURCES ${sources} ALONE ${M_ALONE})
    add_library(${name} STATIC ${units})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY VANTOR_LIBRARIES ${name})
endfunction()

# The libraries of a top folder's programs (its tests, its benchmarks): the module named after the folder and
# its sub-modules (editor, editor_screens, ...).
function(vantor_folder_libraries out folder)
    get_property(all GLOBAL PROPERTY VANTOR_LIBRARIES)
    set(found "")
    foreach(lib ${all})
        if(lib STREQUAL folder OR lib MATCHES "^${folder}_")
            list(APPEND found ${lib})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
