#!/bin/sh
# Draws the about window's two pictures with ImageMagick 6 and the URW base-35 fonts:
#   about_back.jpg     the window's background, 300 x 224 (its client area)
#   about_picture.jpg  the picture over it, 300 x 225, with the product name, a quill and a link
# Run it here again to change them: sh make_about.sh
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
W=300
FONT=/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf

# A dark blue gradient with a soft glow behind the title.
background() {
    convert -size ${W}x$1 gradient:'#16264a'-'#020308' \
        \( -size 300x300 radial-gradient:'#3d5f9c'-black -resize ${W}x190\! \) \
        -geometry +0-25 -compose screen -composite "$2"
}
background 224 "$tmp/back.png"
background 225 "$tmp/base.png"

# The quill: a feather as a filled curve, with its shaft.
convert -size ${W}x225 xc:none \
    -fill 'rgba(200,215,250,0.16)' -stroke 'rgba(220,232,255,0.30)' -strokewidth 1 \
    -draw "path 'M 214,128 C 230,96 256,56 292,18 C 286,48 270,84 248,106 C 238,116 226,122 214,128 Z'" \
    -fill none -stroke 'rgba(235,242,255,0.45)' -strokewidth 1.2 \
    -draw "path 'M 204,140 C 228,110 254,70 290,20'" \
    "$tmp/quill.png"
# The link: two interlocked rounded rings.
convert -size ${W}x225 xc:none -fill none -stroke 'rgba(190,205,240,0.26)' -strokewidth 3 \
    -draw "roundrectangle 6,58 42,75 8,8" -draw "roundrectangle 28,67 64,84 8,8" \
    "$tmp/link.png"
# A rule between the version and the addresses that fades out at both ends.
convert -size 1x100 gradient:'rgba(243,230,184,0.7)'-'rgba(243,230,184,0)' -rotate 90 \
    "$tmp/half.png"
convert "$tmp/half.png" \( "$tmp/half.png" -flop \) +append "$tmp/rule.png"

convert "$tmp/back.png" -quality 85 -sampling-factor 4:2:0 -strip about_back.jpg
convert "$tmp/base.png" "$tmp/quill.png" -composite "$tmp/link.png" -composite \
    "$tmp/rule.png" -gravity north -geometry +0+152 -composite \
    -font "$FONT" -pointsize 44 \
    -fill 'rgba(0,0,0,0.65)' -annotate +2+45 'Linkquill' \
    -fill '#f3e6b8' -annotate +0+43 'Linkquill' \
    -quality 85 -sampling-factor 4:2:0 -strip about_picture.jpg
