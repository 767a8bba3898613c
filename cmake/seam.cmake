# The game's side of the platform seam, checked at build time: every file under src/
# includes only the game's own headers, the layer's game-facing ones
# (platform/include/platform/), and the system headers below, which the device build has
# too. Run as: cmake -DSOURCE_DIR=... -DSTAMP=... -P seam.cmake
cmake_policy(SET CMP0057 NEW)

# The C++ standard library, by name.
set(standard algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono
    cinttypes climits cmath compare concepts cstdarg cstddef cstdint cstdio cstdlib cstring ctime
    cwchar deque functional initializer_list iterator limits list map memory mutex new numeric
    optional queue random ratio set span string string_view system_error tuple type_traits
    unordered_map unordered_set utility variant vector)
# The device's C library beyond the standard: files and folders.
set(posix unistd.h dirent.h)
# The libraries the game is built with on both sides: MessagePack, the sds strings, and
# (by folder) Abseil's containers and rapidjson.
set(libraries msgpack.h hiredis/sds.h)
set(library_folders "^(absl/container|rapidjson)/")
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
            if(name IN_LIST standard OR name IN_LIST posix OR name IN_LIST libraries
               OR name MATCHES "${library_folders}")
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
