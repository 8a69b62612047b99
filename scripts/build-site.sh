#!/usr/bin/env bash
# Builds the folder a static web server serves as it is: the page as
# index.html, a web app manifest, icons made from the program's own icon,
# and a service worker that keeps the page for use without the network.
#
# usage: build-site.sh PAGE SITE-DIR
#
# Everything in the folder is addressed relative to it, so it works from
# any folder of any server. Nothing in it is fetched from elsewhere.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
page=$1
out=$2
icon=$src/data/io.github.zelkaro.kusabi.svg
green='#c0ffc0'

[ -f "$page" ] || { echo "build-site: $page is missing: run make web first" >&2; exit 1; }
tmp=$(mktemp -d "${out%/}.new.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
mkdir -p "$tmp/icons"

# The icon is drawn on the window's green, which also fills the corners a
# tablet's home screen would show as black. The maskable icon keeps the
# figure inside the middle 80 %, the part every launcher's mask leaves.
render() {  # size figure-size file
  rsvg-convert -w "$2" -h "$2" "$icon" -o "$tmp/figure.png"
  /usr/bin/convert -size "$1x$1" "xc:$green" "$tmp/figure.png" -gravity center -composite \
    -strip -define png:exclude-chunks=date,time "$3"
}
render 192 192 "$tmp/icons/icon-192.png"
render 512 512 "$tmp/icons/icon-512.png"
render 512 360 "$tmp/icons/maskable-512.png"
render 180 180 "$tmp/icons/apple-touch-icon.png"
rm "$tmp/figure.png"

cat >"$tmp/manifest.webmanifest" <<EOF
{
  "id": "./",
  "name": "くさび形の角",
  "short_name": "くさび形",
  "description": "くさび形の頂点を動かして、へこみの角がほかの三つの角の和になることを確かめます",
  "lang": "ja",
  "dir": "ltr",
  "start_url": "./",
  "scope": "./",
  "display": "standalone",
  "orientation": "landscape",
  "theme_color": "$green",
  "background_color": "$green",
  "categories": ["education"],
  "icons": [
    {"src": "icons/icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
    {"src": "icons/icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
    {"src": "icons/maskable-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"}
  ]
}
EOF

# The page itself, with the few lines in its head that name the manifest and
# the home-screen icon; the page registers its worker only when it finds them.
head_lines='<link rel="manifest" href="manifest.webmanifest">\n<link rel="icon" href="icons/icon-192.png" sizes="192x192">\n<link rel="apple-touch-icon" href="icons/apple-touch-icon.png">\n<meta name="theme-color" content="'"$green"'">\n<meta name="apple-mobile-web-app-title" content="くさび形">'
grep -q '^<meta charset="utf-8">$' "$page" || { echo "build-site: no charset line in $page" >&2; exit 1; }
sed "s|^<meta charset=\"utf-8\">\$|&\n$head_lines|" "$page" >"$tmp/index.html"

# The worker's name for its cache is the digest of every file it keeps, so a
# build that changes any of them is a new worker with a cache of its own,
# and the old cache goes as soon as the new one is complete.
files=(./ index.html manifest.webmanifest icons/icon-192.png icons/icon-512.png
       icons/maskable-512.png icons/apple-touch-icon.png)
# (In the order the worker checks them.)
digested=(index.html manifest.webmanifest icons/apple-touch-icon.png icons/icon-192.png
          icons/icon-512.png icons/maskable-512.png)
version=$(cd "$tmp" && cat "${digested[@]}" | sha256sum | cut -c1-16)
list=$(printf '"%s", ' "${files[@]}")
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|${list%, }|" "$src/src/web/sw.js" >"$tmp/sw.js"

# Swapped in whole, so a server never serves half of one build and half of
# another from this folder.
rm -rf "$out.old"
[ -d "$out" ] && mv "$out" "$out.old"
mv "$tmp" "$out"
trap - EXIT
rm -rf "$out.old"
echo "build-site: $out (version $version)"
