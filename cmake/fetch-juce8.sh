#!/usr/bin/env bash
# Makes Debian trixie's JUCE 8.0.6 usable by CMake on bookworm without touching the system's
# apt sources, apt state or installed packages: the two module-source packages are fetched with
# a private apt configuration, checked against pinned hashes, unpacked under the given folder,
# and their CMake package is patched to live there. The few fixes we need in the framework's
# own code are unified diffs in cmake/juce-patches/, applied after unpacking.
#
# usage: cmake/fetch-juce8.sh <dir>        (e.g. build/_juce8)
# The last line on stdout is the folder to pass as -DJUCE_DIR=...; progress goes to stderr.
set -euo pipefail

readonly DEB_VERSION=8.0.6+ds-2
readonly JUCE_VERSION=8.0.6
readonly MULTIARCH=x86_64-linux-gnu
readonly PATCHES_DIR=$(dirname -- "$(realpath -- "${BASH_SOURCE[0]}")")/juce-patches
readonly KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg  # bookworm's copy carries trixie's keys

# Pinned so that a replaced upload is noticed instead of silently used.
readonly PACKAGES=(juce-modules-source juce-modules-source-data)
readonly FILES=("juce-modules-source_${DEB_VERSION}_amd64.deb" "juce-modules-source-data_${DEB_VERSION}_all.deb")
readonly SHA256S=(a57ea8fd7b7c9e213b04737c8f28cee7a4fdb0930fce16dae28f822965a5872e
                  ecc4a578b6927a59b7805839a955697242a4848a66fbe9ac99c9405cb7df3b91)

# trixie's juceaide needs glibc 2.38; bookworm's (juce-modules-source 7.0.5) speaks the same
# sub-commands JUCE 8's CMake code uses, so the system one stands in.
readonly JUCEAIDE=/usr/lib/$MULTIARCH/juce/juceaide

die() { printf 'fetch-juce8: error: %s\n' "$*" >&2; exit 1; }
say() { printf 'fetch-juce8: %s\n' "$*" >&2; }

[[ $# -eq 1 ]] || die "usage: $0 <dir>"
dir=$(realpath -m -- "$1")
# The path ends up inside quoted CMake strings and sed replacements.
[[ $dir != *[\"\\\$\;\|\&]* && $dir != *$'\n'* ]] || die "unsupported characters in path: $dir"

root=$dir/root
cmake_dir=$root/usr/lib/$MULTIARCH/cmake/JUCE-$JUCE_VERSION
stamp=$root/.complete
# Any change to this script (pins or patches) invalidates an earlier unpack.
stamp_text="$DEB_VERSION $(cat -- "${BASH_SOURCE[0]}" "$PATCHES_DIR"/*.patch | sha256sum | cut -d' ' -f1)"

mkdir -p "$dir"
exec 9> "$dir/.lock"
flock 9   # concurrent configures share one folder

if [[ -f $stamp && $(< "$stamp") == "$stamp_text" ]]; then
    say "up to date in $root"
    printf '%s\n' "$cmake_dir"
    exit 0
fi

[[ $(dpkg --print-architecture) == amd64 ]] || die "the pinned packages are amd64 only"
[[ -x $JUCEAIDE ]] || die "$JUCEAIDE is missing; install bookworm's juce-modules-source"

sha_ok() { [[ -f $1 && $(sha256sum < "$1" | cut -d' ' -f1) == "$2" ]]; }

# --- download (skipped when the pinned files are already here) ---------------------------------
debs=$dir/debs
mkdir -p "$debs"
missing=()
for i in "${!FILES[@]}"; do
    sha_ok "$debs/${FILES[i]}" "${SHA256S[i]}" || missing+=("$i")
done

# The Debian archive the system's own apt sources use for its release (or JUCE8_MIRROR): read
# from apt's configuration, so no archive is named here.
debian_mirror() {
    if [[ -n ${JUCE8_MIRROR:-} ]]; then
        printf '%s\n' "$JUCE8_MIRROR"
        return
    fi
    local codename
    codename=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
    [[ -n $codename ]] || die "cannot tell the system's Debian release from /etc/os-release"
    # An apt that cannot say leaves the answer empty, which the caller reports.
    { apt-get update --print-uris 2>/dev/null || true; } |
        sed -n "s|^'\(.*\)/dists/$codename/InRelease'.*|\1|p" | head -n 1
}

if (( ${#missing[@]} )); then
    MIRROR=$(debian_mirror)
    [[ -n $MIRROR ]] || die "no Debian archive for this release in the system's apt sources (set JUCE8_MIRROR)"
    apt=$dir/apt
    mkdir -p "$apt"/{apt.conf.d,sources.list.d,preferences.d,trusted.gpg.d,lists/partial,cache/archives/partial,log}
    : > "$apt/status"
    echo "deb [signed-by=$KEYRING] $MIRROR trixie main" > "$apt/sources.list"
    # Read via APT_CONFIG, which apt loads before /etc/apt/apt.conf.d: pointing Dir::Etc::Parts
    # and Main away keeps the system's hooks (Update::Post-Invoke etc.) from running.
    cat > "$apt/apt.conf" <<EOF
Dir::Etc::Main "/dev/null";
Dir::Etc::Parts "$apt/apt.conf.d";
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::Etc::Preferences "$apt/preferences";
Dir::Etc::PreferencesParts "$apt/preferences.d";
Dir::Etc::Trusted "$apt/trusted.gpg";
Dir::Etc::TrustedParts "$apt/trusted.gpg.d";
Dir::State "$apt";
Dir::State::Lists "$apt/lists";
Dir::State::status "$apt/status";
Dir::Cache "$apt/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
Dir::Log "$apt/log";
APT::Architecture "amd64";
APT::Architectures { "amd64"; };
Acquire::Languages "none";
Acquire::GzipIndexes "true";
// As root apt would fetch as _apt, which cannot write here; the pinned hashes guard the result.
APT::Sandbox::User "root";
EOF
    export APT_CONFIG=$apt/apt.conf

    say "updating the private trixie package index"
    apt-get -q update >&2 || die "apt-get update of trixie from $MIRROR failed (is $KEYRING current?)"

    want=()
    for i in "${missing[@]}"; do
        # (apt-cache show pkg=ver exits 0 even when the version is gone)
        offered=$(apt-cache madison "${PACKAGES[i]}" | awk -F' *[|] *' '{ print $2 }')
        grep -Fxq -- "$DEB_VERSION" <<< "$offered" ||
            die "trixie no longer offers ${PACKAGES[i]} $DEB_VERSION; it may still be on" \
                "Debian's snapshot archive (pool/main/j/juce/${FILES[i]}, SHA-256 ${SHA256S[i]})"
        want+=("${PACKAGES[i]}=$DEB_VERSION")
    done

    say "downloading ${want[*]}"
    (cd "$debs" && apt-get -q download "${want[@]}" >&2) || die "apt-get download failed"

    for i in "${missing[@]}"; do
        f=$debs/${FILES[i]}
        [[ -f $f ]] || die "apt-get download did not produce ${FILES[i]}"
        if ! sha_ok "$f" "${SHA256S[i]}"; then
            got=$(sha256sum < "$f" | cut -d' ' -f1)
            rm -f -- "$f"
            die "SHA-256 mismatch for ${FILES[i]}: expected ${SHA256S[i]}, got $got" \
                "(the archive's copy differs from the pinned one)"
        fi
    done
fi

# --- unpack and patch into a fresh folder, then swap it in --------------------------------------
new=$dir/root.new
rm -rf -- "$new" "$root"
mkdir -p "$new"
for f in "${FILES[@]}"; do
    dpkg -x "$debs/$f" "$new"
done

new_cmake_dir=$new/usr/lib/$MULTIARCH/cmake/JUCE-$JUCE_VERSION
config=$new_cmake_dir/JUCEConfig.cmake
[[ -f $config ]] || die "JUCEConfig.cmake not found in the unpacked packages"
grep -Fq "IMPORTED_LOCATION \"$JUCEAIDE\"" "$config" ||
    die "JUCEConfig.cmake no longer imports juceaide from $JUCEAIDE"

# The prebuilt helpers are trixie binaries (glibc 2.38) and cannot run here. Without their
# imported targets, JUCEUtils' _juce_add_{lv2,vst3}_manifest_helper_target build them from
# the module sources. The juceaide import stays: its path already is bookworm's binary.
rm -f -- "$new_cmake_dir"/LV2_HELPER*.cmake "$new_cmake_dir"/VST3_HELPER*.cmake
rm -rf -- "$new/usr/lib/$MULTIARCH/juce"
# shellcheck disable=SC2016  # ${CMAKE_CURRENT_LIST_DIR} is CMake text, not shell
sed -i \
    -e '/^include("${CMAKE_CURRENT_LIST_DIR}\/\(LV2\|VST3\)_HELPER\.cmake")$/d' \
    -e "s|\"/usr/share/juce/modules|\"$root/usr/share/juce/modules|g" \
    -e "s|\"/usr/lib/$MULTIARCH/cmake/JUCE-$JUCE_VERSION/|\"$cmake_dir/|g" \
    -e "s|^set(PACKAGE_PREFIX_DIR \"/usr\")\$|set(PACKAGE_PREFIX_DIR \"$root/usr\")|" \
    "$config"

# Fail now rather than at configure time if the patches missed something.
if grep -n -E "\"/usr/(share/juce|lib/$MULTIARCH/cmake/JUCE)|_HELPER|juce_(lv2|vst3)_helper" "$config" >&2; then
    die "JUCEConfig.cmake still references the system install or prebuilt helpers (lines above)"
fi
for helper in lv2 vst3; do
    grep -q "^function(_juce_add_${helper}_manifest_helper_target)" "$new_cmake_dir/JUCEUtils.cmake" ||
        die "JUCEUtils.cmake no longer builds the $helper manifest helper itself"
done
modules=$new/usr/share/juce/modules
for p in juce_audio_plugin_client/LV2/juce_LV2ManifestHelper.cpp \
         juce_audio_plugin_client/VST3/juce_VST3ManifestHelper.cpp \
         juce_audio_processors/format_types/LV2_SDK/lv2 \
         juce_audio_processors/format_types/VST3_SDK/pluginterfaces; do
    [[ -e $modules/$p ]] || die "unpacked modules lack $p"
done

# --- our fixes to the framework's code ----------------------------------------------------------
# Each patch must apply exactly: a changed upstream file stops the build here instead of
# silently shipping the framework without the fix. The files come with CRLF line ends, the
# patches are kept with LF ones.
for patch_file in "$PATCHES_DIR"/*.patch; do
    while read -r target; do
        [[ -f $modules/$target ]] || die "$(basename -- "$patch_file") patches $target, which the modules lack"
        sed -i 's/\r$//' -- "$modules/$target"
    done < <(sed -n 's|^+++ b/\([^[:space:]]*\).*|\1|p' -- "$patch_file")
    patch --dry-run --batch --forward --silent -p1 -d "$modules" < "$patch_file" >&2 ||
        die "$(basename -- "$patch_file") no longer applies to the unpacked framework"
    patch --batch --forward --silent -p1 -d "$modules" < "$patch_file" >&2
    say "applied $(basename -- "$patch_file")"
done

mv -- "$new" "$root"
echo "$stamp_text" > "$stamp"   # written last: its presence means the folder is complete
say "JUCE $JUCE_VERSION ready in $root"
printf '%s\n' "$cmake_dir"
