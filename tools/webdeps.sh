#!/usr/bin/env bash
# tools/webdeps.sh CACHE  builds the libraries the WebAssembly build links, from Debian's
# source packages of the versions installed here, into CACHE/<key>/prefix. The key names
# every version and the compiler's, so a machine builds each set once. Prints the prefix.
#
# The sources come through an apt configuration of our own (deb-src lines beside the
# system's deb lines), so the system's sources and lists stay as they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:?usage: webdeps.sh CACHE}
jobs=${BLOKFAL_JOBS:-$(nproc)}

# Source package, and the binary package whose installed version picks the source's.
sources=(freetype:libfreetype-dev libsdl2:libsdl2-dev libsdl2-image:libsdl2-image-dev
    abseil:libabsl-dev msgpack-c:libmsgpack-dev hiredis:libhiredis-dev)

# (The machine's own architecture: armhf builds of the same packages may be installed too.)
arch=$(dpkg --print-architecture)
version() { dpkg-query -W -f='${Version}' "$1:$arch"; }
key="emcc-$(emcc -dumpversion)"
for pair in "${sources[@]}"; do
    key+="_${pair%%:*}-$(version "${pair#*:}")"
done
key="$key-$(sha256sum "$0" | cut -c1-12)"
key=${key//[:+~]/.}
out="$cache/$key"
prefix="$out/prefix"
if [[ -f "$out/done" ]]; then
    echo "$prefix"
    exit 0
fi
rm -rf "$out"
mkdir -p "$out/apt/lists/partial" "$out/apt/archives/partial" "$out/src" "$prefix"
log="$out/build.log"
echo "building the wasm libraries into $out (log: $log)" >&2

# deb-src lines for the suites the system's own lines name.
{
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" ]] || continue
        if [[ "$f" == *.sources ]]; then
            awk 'BEGIN { RS = ""; FS = "\n" }
                 /URIs: [^\n]*debian/ { gsub(/Types: deb/, "Types: deb-src"); print; print "" }' "$f"
        fi
    done
} >"$out/apt/debsrc.sources"
cat >"$out/apt/apt.conf" <<EOF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$out/apt/parts";
Dir::State::Lists "$out/apt/lists";
Dir::Cache "$out/apt/cache";
Dir::Cache::Archives "$out/apt/archives";
APT::Get::Only-Source "true";
EOF
mkdir -p "$out/apt/parts" "$out/apt/cache"
cp "$out/apt/debsrc.sources" "$out/apt/parts/debsrc.sources"
export APT_CONFIG="$out/apt/apt.conf"
apt-get update -qq >>"$log" 2>&1

cd "$out/src"
for pair in "${sources[@]}"; do
    name=${pair%%:*}
    apt-get source -qq "$name=$(version "${pair#*:}")" >>"$log" 2>&1 ||
        { tail -n 20 "$log" >&2; exit 1; }
done
unset APT_CONFIG

src() { find "$out/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }
emconf() { emcmake cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >>"$log" 2>&1; }
build() {
    cmake --build "$1" -j "$jobs" >>"$log" 2>&1 && cmake --install "$1" >>"$log" 2>&1 ||
        { tail -n 40 "$log" >&2; exit 1; }
}

# FreeType: TrueType outlines only, nothing it could link besides.
dir=$(src freetype)
emconf -S "$dir" -B "$out/b-freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build "$out/b-freetype"

# SDL2: its surfaces and pixel formats only (the page has a backend of its own).
dir=$(src libsdl2)
emconf -S "$dir" -B "$out/b-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_AUDIO=OFF -DSDL_VIDEO=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
    -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_HIDAPI=OFF -DSDL_THREADS=OFF -DSDL_LOADSO=OFF \
    -DSDL_TIMERS=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
build "$out/b-sdl2"

# SDL_image: only PNG, written by its own encoder (screenshots).
dir=$(src libsdl2-image)
emconf -S "$dir" -B "$out/b-image" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG=ON
build "$out/b-image"

# Abseil: Debian links libatomic, which wasm has no need of (and no library for).
dir=$(src abseil)
if [[ -f "$dir/debian/patches/latomic.diff" ]] && patch -d "$dir" -p1 -R --dry-run -s \
    <"$dir/debian/patches/latomic.diff" >/dev/null 2>&1; then
    patch -d "$dir" -p1 -R -s <"$dir/debian/patches/latomic.diff"
fi
emconf -S "$dir" -B "$out/b-absl" -DCMAKE_CXX_STANDARD=20 -DABSL_PROPAGATE_CXX_STD=ON \
    -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=OFF
build "$out/b-absl"

dir=$(src msgpack-c)
emconf -S "$dir" -B "$out/b-msgpack" -DMSGPACK_BUILD_EXAMPLES=OFF -DMSGPACK_BUILD_TESTS=OFF \
    -DMSGPACK_ENABLE_SHARED=OFF -DMSGPACK_ENABLE_STATIC=ON
build "$out/b-msgpack"

# hiredis: the game uses its string library (sds) alone.
dir=$(src hiredis)
mkdir -p "$out/b-sds" "$prefix/include/hiredis" "$prefix/lib"
emcc -O2 -c "$dir/sds.c" -o "$out/b-sds/sds.o" >>"$log" 2>&1
emar rcs "$prefix/lib/libsds.a" "$out/b-sds/sds.o"
cp "$dir/sds.h" "$dir/sdsalloc.h" "$prefix/include/hiredis/"

# RapidJSON is headers alone: Debian's own, beside the others.
ln -sfn /usr/include/rapidjson "$prefix/include/rapidjson"

touch "$out/done"
echo "$prefix"
