#!/usr/bin/env bash
# Builds the Debian package from the built bundles, the host tool and the
# factory presets:
#   build-deb.sh OUT.deb VERSION VST3_BUNDLE LV2_BUNDLE HOST_TOOL PRESET_FOLDER
# It installs the VST3 bundle in /usr/lib/vst3, the LV2 bundle in
# /usr/lib/lv2, the host tool in /usr/bin and the presets where Linux
# hosts' preset browsers look (/usr/share/vst3/presets/<vendor>/<plug-in>).
set -euo pipefail
out=$1 version=$2 vst3=$3 lv2=$4 tool=$5 presets=$6
here=$(cd "$(dirname "$0")" && pwd)
package=corvane-kestrum
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
doc="$root/usr/share/doc/$package"
mkdir -p "$root/DEBIAN" "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/bin" \
    "$root/usr/share/vst3/presets/Corvane Plugins/Corvane Kestrum" "$root/usr/share/man/man1" "$doc"

cp -R "$vst3" "$root/usr/lib/vst3/"
cp -R "$lv2" "$root/usr/lib/lv2/"
install -m 755 "$tool" "$root/usr/bin/kestrum-host"
install -m 644 "$presets"/*.vstpreset "$root/usr/share/vst3/presets/Corvane Plugins/Corvane Kestrum/"
find "$root/usr" -name '*.so' -exec chmod 644 {} + -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/kestrum-host"
find "$root" -type d -exec chmod 755 {} +

install -m 644 "$here/copyright" "$doc/copyright"
sed "s/@VERSION@/$version/" "$here/changelog" | gzip -9n > "$doc/changelog.gz"
date=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$here/changelog" | head -1)" +%Y-%m-%d)
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" "$here/kestrum-host.1" | gzip -9n > "$root/usr/share/man/man1/kestrum-host.1.gz"
chmod 644 "$doc/changelog.gz" "$root/usr/share/man/man1/kestrum-host.1.gz"

# The libraries the binaries need, as Debian names them.
mkdir -p "$work/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" > "$work/debian/control"
binaries=("$root/usr/bin/kestrum-host")
while IFS= read -r -d '' so; do binaries+=("$so"); done < <(find "$root/usr/lib" -name '*.so' -print0)
depends=$(cd "$work" && dpkg-shlibdeps -O "${binaries[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
# The framework's window code opens these at run time, where dpkg-shlibdeps
# cannot see them: libXext it needs, the others it uses when present.
depends="$depends, libxext6"
recommends="libxcursor1, libxinerama1, libxrandr2, libxss1"

size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat > "$root/DEBIAN/control" <<CONTROL
Package: $package
Version: $version
Architecture: $arch
Maintainer: Corvane Plugins <support@corvane.example>
Installed-Size: $size
Depends: $depends
Recommends: $recommends
Section: sound
Priority: optional
Homepage: https://corvane.example
Description: stereo equaliser plug-in (VST3 and LV2)
 Corvane Kestrum is a stereo equaliser for digital audio workstations: three
 bell bands, high-pass and low-pass filters and a tilt tone control, run at
 eight times the host's rate behind soft saturation, with a gain stage for
 hot sources and a scalable faceplate.
 .
 This package installs the VST3 and LV2 plug-ins, their factory presets and
 kestrum-host, a command-line host that renders audio, measures responses
 and reads and writes the plug-in's state and preset files.
CONTROL
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$(dirname "$out")"
dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null
echo "built $out"
