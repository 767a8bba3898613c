# The wasm build's libraries without a CMake package of their own, from the prefix
# tools/webdeps.sh filled (CMAKE_PREFIX_PATH): RapidJSON's headers, hiredis's sds.
find_path(BLOKFAL_WEB_INCLUDE hiredis/sds.h REQUIRED)
find_library(BLOKFAL_SDS_LIBRARY sds REQUIRED)
set(RAPIDJSON_INCLUDE_DIRS ${BLOKFAL_WEB_INCLUDE})
add_library(PkgConfig::HIREDIS STATIC IMPORTED)
set_target_properties(PkgConfig::HIREDIS PROPERTIES IMPORTED_LOCATION ${BLOKFAL_SDS_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${BLOKFAL_WEB_INCLUDE})
# SDL_image writes PNG by its own encoder here, yet its package asks for libpng.
add_library(PNG::PNG INTERFACE IMPORTED)
