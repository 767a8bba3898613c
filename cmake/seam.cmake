# The game's side of the platform seam, checked at build time: every file under src/
# includes only the game's own headers, the layer's game-facing ones
# (platform/include/platform/), the standard library and the header libraries the device
# build has too. Run as: cmake -DSOURCE_DIR=... -DSTAMP=... -P seam.cmake
file(GLOB_RECURSE files "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(faults "")
foreach(f ${files})
    file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
    foreach(line ${includes})
        if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(name "${CMAKE_MATCH_1}")
            if(name STREQUAL "commit.h" OR EXISTS "${SOURCE_DIR}/src/${name}")
                continue()
            endif()
            if(name MATCHES "^platform/[^/]+$"
               AND EXISTS "${SOURCE_DIR}/platform/include/${name}")
                continue()
            endif()
        elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
            set(name "${CMAKE_MATCH_1}")
            # The standard library (C++ and C names), and the header libraries.
            if(name MATCHES "^[a-z_]+(\\.h)?$" OR name MATCHES "^(absl|rapidjson)/"
               OR name STREQUAL "hiredis/sds.h")
                continue()
            endif()
        else()
            set(name "${line}")
        endif()
        string(APPEND faults "\n  ${rel}: ${name}")
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "The game reaches past platform/include/platform/:${faults}")
endif()
file(TOUCH "${STAMP}")
