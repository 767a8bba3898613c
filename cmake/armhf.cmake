# Cross build for 32-bit ARM (Debian's armhf): the cross compiler, the armhf libraries
# from Debian's multiarch folders, and qemu's user-mode emulator to run what is built.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

# The armhf libraries live under / (multiarch), next to the dynamic loader they were
# built for; pointing -L at the cross toolchain's /usr/arm-linux-gnueabihf instead mixes
# two C libraries and crashes.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static;-L;/)

# A 64-bit time_t, as on the device, so dates after 2038 read the same everywhere.
# -Wno-psabi: GCC's notes on an ABI change of GCC 7.1 only matter next to code built by
# older compilers.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64 -Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64 -Wno-psabi")

# Only the armhf .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
