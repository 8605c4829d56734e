#!/bin/sh
# quellor-pave's other outputs: PNG equal to the BMP, SVG and PDF drawings of
# the final boxes, the CSV list of boxes, and the names it refuses.
#   pave_export.sh QUELLOR_PAVE
set -u
pave=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$pave" --version > version.txt || fail "--version exited with $?"
[ "$(cat version.txt)" = "quellor-pave 1.0.0" ] || fail "--version said '$(cat version.txt)'"

stats=$("$pave" --stats --out paving.bmp) || fail "--stats exited with $?"
count() { printf '%s\n' "$stats" | sed -n "s/^$1: //p"; }
red=$(count "red boxes"); blue=$(count "blue boxes"); yellow=$(count "yellow boxes")
[ "$red/$blue/$yellow" = "185/350/426" ] || fail "default counts are $red/$blue/$yellow"

# PNG: the BMP's pixels, decoded by ImageMagick, not by the writer's library.
"$pave" --out paving.png || fail "--out paving.png exited with $?"
[ "$(identify-im6.q16 -format '%m %wx%h' paving.png)" = "PNG 360x360" ] || fail "paving.png is not a 360x360 PNG"
diff=$(compare-im6.q16 -metric AE paving.bmp paving.png null: 2>&1) || true
[ "$diff" = "0" ] || fail "paving.png differs from paving.bmp in $diff pixels"
# The extension decides, whatever its letter case; the other options still apply.
"$pave" --ceiling 3.1 --mode 0 --out upper.PNG && "$pave" --ceiling 3.1 --mode 0 --out upper.bmp ||
  fail "a paving at ceiling 3.1 could not be written"
diff=$(compare-im6.q16 -metric AE upper.bmp upper.PNG null: 2>&1) || true
[ "$diff" = "0" ] || fail "upper.PNG differs from upper.bmp in $diff pixels"

# CSV: header, one line per final box in the order of classification, and
# areas that add up to what --stats prints.
"$pave" --boxes boxes.csv --out boxes.bmp || fail "--boxes exited with $?"
cmp -s boxes.bmp paving.bmp || fail "--boxes changed the image"
[ "$(head -1 boxes.csv)" = "angle1_lo,angle1_hi,angle2_lo,angle2_hi,verdict" ] || fail "header: $(head -1 boxes.csv)"
for v in "in $red" "out $blue" "undecided $yellow"; do
  set -- $v
  n=$(grep -c ",$1\$" boxes.csv)
  [ "$n" -eq "$2" ] || fail "$n lines '$1', not $2"
done
[ "$(wc -l < boxes.csv)" -eq $((1 + red + blue + yellow)) ] || fail "boxes.csv has $(wc -l < boxes.csv) lines"
# Breadth first, the first final box comes of three bisections (first angle,
# second, first): [-pi, -pi/2] x [-pi, 0], out since its first angle is
# negative throughout. (The quarters before it touch angle 0: undecided.)
[ "$(sed -n 2p boxes.csv)" = "-3.1415926535897931,-1.5707963267948966,-3.1415926535897931,0,out" ] ||
  fail "first box: $(sed -n 2p boxes.csv)"
areas=$(awk -F, 'NR > 1 { a[$5] += ($2 - $1) * ($4 - $3) } END { printf "red area: %.6f\nyellow area: %.6f\n", a["in"], a["undecided"] }' boxes.csv)
[ "$areas" = "$(printf '%s\n' "$stats" | grep area)" ] || fail "CSV areas '$areas' differ from --stats"
# The union of the boxes is the whole square: their areas add up to (2 pi)^2.
awk -F, 'NR > 1 { s += ($2 - $1) * ($4 - $3) } END { d = s - 39.47841760435743; exit !(d < 1e-9 && d > -1e-9) }' boxes.csv ||
  fail "the boxes do not cover the square"
# 17 significant digits bring every bound back: the mid-points of a bisection
# are no shorter numbers than that.
grep -q -- '-0.78539816339744828,' boxes.csv || fail "no bound written to 17 digits (-pi/4)"
"$pave" --mode 0 --boxes depth.csv --out depth.svg || fail "mode 0 --boxes exited with $?"
[ "$(sort depth.csv | md5sum)" = "$(sort boxes.csv | md5sum)" ] || fail "mode 0 lists other boxes"
cmp -s depth.csv boxes.csv && fail "mode 0 lists the boxes in the same order as mode 1"
"$pave" --boxes - --out paving.pdf > piped.csv || fail "--boxes - exited with $?"
cmp -s piped.csv boxes.csv || fail "--boxes - wrote other lines"

# SVG: XML with one rectangle per final box in its row's colours, inside the
# plot; one more of each colour is the legend's swatch.
"$pave" --out paving.svg || fail "--out paving.svg exited with $?"
xmllint --noout paving.svg || fail "paving.svg is not well-formed XML"
paths_with() { # paths_with PART COLOUR: path elements with that fill or stroke
  xmllint --xpath "count(//*[local-name()='path'][contains(@style,'$1:rgb($2)')])" paving.svg
}
purple="50.196078%,0%,50.196078%"; olive="50.196078%,50.196078%,0%"
for v in "fill 100%,0%,0% $red" "fill 0%,0%,100% $blue" "fill 100%,100%,0% $yellow" \
         "stroke $purple $((red + yellow + 1))" "stroke $olive $blue"; do
  set -- $v
  n=$(paths_with "$1" "$2")
  [ "$n" = "$(($3 + 1))" ] || fail "SVG: $n paths with $1 $2, not $3 boxes and a legend swatch"
done
xmllint --xpath "count(//*[contains(@style,'fill:rgb(100%,100%,100%)')])" paving.svg | grep -qx 0 ||
  fail "SVG: white boxes (bisection halves) were drawn"
# The plot is 256 points for 2 pi, its top-left corner at (64, 48). The first
# box, [-pi, -pi/2] x [-pi, 0], is the rectangle from (64, 176) to (128, 304).
d=$(xmllint --xpath "string((//*[local-name()='path'][contains(@style,'fill:rgb(0%,0%,100%)')])[1]/@d)" paving.svg)
[ "$d" = "M 64 176 L 128 176 L 128 304 L 64 304 Z M 64 176 " ] || fail "SVG: first box drawn as '$d'"
# A box of the last level, 2 pi / 128 wide: its bounds land on whole
# multiples of 2 points, exactly.
line=$(grep -m1 ',undecided$' boxes.csv)
want=$(echo "$line" | awk -F, '{ s = 256 / (2 * 3.141592653589793); printf "M %d %d L %d %d", 64 + ($1 + 3.141592653589793) * s + 0.5, 48 + (3.141592653589793 - $4) * s + 0.5, 64 + ($2 + 3.141592653589793) * s + 0.5, 48 + (3.141592653589793 - $4) * s + 0.5 }')
xmllint --xpath "//*[local-name()='path'][contains(@style,'fill:rgb(100%,100%,0%)')]/@d" paving.svg | grep -q "\"$want " ||
  fail "SVG: no yellow box drawn at '$want' for $line"

# PDF: one page of the drawing's size; rasterised, it shows the colours the
# BMP shows, at points away from box edges.
"$pave" --out paving.pdf || fail "--out paving.pdf exited with $?"
pdfinfo paving.pdf > info.txt || fail "pdfinfo cannot read paving.pdf"
grep -q "^Pages: *1$" info.txt || fail "paving.pdf has not one page: $(grep Pages info.txt)"
grep -q "^Page size: *344 x 380 pts" info.txt || fail "paving.pdf: $(grep 'Page size' info.txt)"
pdftotext paving.pdf text.txt || fail "pdftotext cannot read paving.pdf"
for words in "Configuration space, ceiling 2.3" "precision 0.05" feasible infeasible undecided; do
  grep -q "$words" text.txt || fail "the PDF does not say '$words': $(cat text.txt)"
done
# At 288 dpi one point is four pixels: plot pixel 4 (64 + 256 u, 48 + 256 v).
pdftoppm -r 288 -png -singlefile paving.pdf page || fail "pdftoppm failed"
colour() { convert-im6.q16 "$1" -format "%[pixel:p{$2,$3}]" info:; }
# Image pixels (one per degree) whose 7 x 7 surroundings share one colour.
checked=0
seen=""
for xy in "300 100" "200 200" "40 320" "100 60" "250 50" "330 300" "190 350" "120 250" "60 150" "280 170"; do
  set -- $xy
  c=$(colour paving.bmp "$1" "$2")
  uniform=$(convert-im6.q16 paving.bmp -crop "7x7+$(($1 - 3))+$(($2 - 3))" +repage -unique-colors -format "%w" info:)
  [ "$uniform" = "1" ] || continue
  px=$(awk -v x="$1" 'BEGIN { printf "%d", 4 * (64 + (x + 0.5) * 256 / 360) }')
  py=$(awk -v y="$2" 'BEGIN { printf "%d", 4 * (48 + (y + 0.5) * 256 / 360) }')
  p=$(colour page.png "$px" "$py")
  [ "$p" = "$c" ] || fail "PDF at ($px, $py) is $p, the BMP at ($1, $2) $c"
  checked=$((checked + 1))
  seen="$seen $c"
done
[ $checked -ge 6 ] || fail "only $checked points away from box edges were checked"
for c in "srgb(255,0,0)" "srgb(0,0,255)"; do
  case $seen in *"$c"*) ;; *) fail "no point of colour $c among those checked:$seen" ;; esac
done
# Yellow boxes are three pixels wide in the BMP, all edge: the PDF shows
# yellow at the centres of the first few of the list.
grep ',undecided$' boxes.csv | head -5 > yellow.csv
while IFS=, read -r a b c d v; do
  px=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%d", 4 * (64 + ((a + b) / 2 + 3.141592653589793) * 256 / (2 * 3.141592653589793)) }')
  py=$(awk -v c="$c" -v d="$d" 'BEGIN { printf "%d", 4 * (48 + (3.141592653589793 - (c + d) / 2) * 256 / (2 * 3.141592653589793)) }')
  p=$(colour page.png "$px" "$py")
  [ "$p" = "srgb(255,255,0)" ] || fail "PDF at ($px, $py), the centre of a yellow box, is $p"
done < yellow.csv

# Drawings for documents: axes with ticks labelled in degrees (or radians
# with --units rad), written with a minus sign, not a hyphen; axis titles;
# the PDF's title and creator. Each label sits by its tick: centred under
# the plot's bottom edge for the first angle, left of its left edge and
# centred on the tick for the second (pdftotext gives each word's box).
grep -q "^Title: *Configuration space, ceiling 2.3$" info.txt || fail "PDF title: $(grep Title info.txt)"
grep -q "^Creator: *quellor-pave 1.0.0$" info.txt || fail "PDF creator: $(grep Creator info.txt)"
minus=$(printf '\342\210\222')
"$pave" --ceiling -0.5 --out negative.pdf || fail "--ceiling -0.5 exited with $?"
pdfinfo negative.pdf | grep -q "^Title: *Configuration space, ceiling ${minus}0.5$" ||
  fail "negative ceiling: $(pdfinfo negative.pdf | grep Title)"
# A scene's name in the title, and no ceiling for a scene without one.
printf 'name = "Pillar"\n[[obstacle]]\ntype = "rectangle"\nmin = [1.1, -0.2]\nmax = [1.5, 1.3]\n' >named.toml
printf 'name = "Open"\n[ceiling]\nenabled = false\n' >open.toml
"$pave" --scene named.toml --out named.pdf || fail "--scene named.toml exited with $?"
pdfinfo named.pdf | grep -q "^Title: *Configuration space, Pillar, ceiling 2.3$" ||
  fail "a named scene: $(pdfinfo named.pdf | grep Title)"
"$pave" --scene open.toml --out open.pdf || fail "--scene open.toml exited with $?"
pdfinfo open.pdf | grep -q "^Title: *Configuration space, Open$" || fail "no ceiling: $(pdfinfo open.pdf | grep Title)"
pdftotext open.pdf open.txt && grep -q "Configuration space, Open" open.txt && ! grep -q ceiling open.txt ||
  fail "the drawing of a scene without a ceiling: $(cat open.txt)"
"$pave" --units rad --out radians.pdf || fail "--units rad exited with $?"
for case in "paving.pdf degrees ${minus}180° ${minus}90° 0° 90° 180°" \
            "radians.pdf radians ${minus}π ${minus}π/2 0 π/2 π"; do
  set -- $case
  file=$1; unit=$2; shift 2
  pdftotext -bbox "$file" words.html || fail "pdftotext -bbox cannot read $file"
  for words in "first angle ($unit)" "second angle ($unit)"; do
    pdftotext "$file" - | tr '\n' ' ' | grep -q "$words" || fail "$file does not say '$words'"
  done
  grep -q -- '>-' words.html && fail "$file writes a hyphen for a minus sign: $(grep -- '>-' words.html)"
  k=0
  for label in "$@"; do
    # Where the label is, as "x_centre y_centre x_max y_min" per occurrence.
    found=$(grep ">$label<" words.html | sed 's/.*xMin="\([^"]*\)" yMin="\([^"]*\)" xMax="\([^"]*\)" yMax="\([^"]*\)".*/\1 \2 \3 \4/' |
      awk '{ printf "%.1f %.1f %.1f %.1f\n", ($1 + $3) / 2, ($2 + $4) / 2, $3, $2 }')
    tick_x=$((64 + 64 * k)); tick_y=$((304 - 64 * k))
    echo "$found" | awk -v x=$tick_x '{ d = $1 - x } d < 1 && d > -1 && $4 > 304 && $4 < 316 { ok = 1 } END { exit !ok }' ||
      fail "$file: no label '$label' under the tick at x $tick_x: $found"
    echo "$found" | awk -v y=$tick_y '{ d = $2 - y } d < 1 && d > -1 && $3 < 64 && $3 > 50 { ok = 1 } END { exit !ok }' ||
      fail "$file: no label '$label' left of the tick at y $tick_y: $found"
    k=$((k + 1))
  done
done
# The ticks: every 30 degrees along both axes, outward from the frame.
d=$(xmllint --xpath "string(//*[local-name()='path'][starts-with(@d,'M 64 304 L 64 308 ')]/@d)" paving.svg)
for x in 64 85.332031 106.667969 128 192 320; do
  echo "$d" | grep -q "M $x 304 L $x 30[68] " || fail "SVG: no tick at x $x in '$d'"
done
for y in 48 176 304 282.667969; do
  echo "$d" | grep -q "M 64 $y L 6[02] $y " || fail "SVG: no tick at y $y in '$d'"
done

# At fine precisions, a box smaller on the page than three outline widths
# (3 x 0.35 points) is drawn without an outline, so the undecided boundary
# stays yellow instead of vanishing under the outlines of its neighbours.
"$pave" --precision 0.005 --out fine.svg --boxes fine.csv --stats > fine.txt || fail "a fine SVG: exit status $?"
outlined=$(awk -F, 'NR > 1 { s = 256 / (2 * 3.141592653589793); if (($2 - $1) * s >= 1.05 && ($4 - $3) * s >= 1.05) n++ } END { print n + 0 }' fine.csv)
boxes=$(($(wc -l < fine.csv) - 1))
strokes=$(xmllint --xpath "count(//*[local-name()='path'][contains(@style,'stroke:rgb($purple)') or contains(@style,'stroke:rgb($olive)')])" fine.svg)
[ "$strokes" = "$((outlined + 3))" ] || fail "fine SVG: $strokes outlines, not the $outlined boxes of 1.05 points or more and 3 swatches"
[ "$outlined" -lt "$((boxes / 2))" ] || fail "fine SVG: $outlined of $boxes boxes are large: not a fine paving"
# Rasterised at 600 dpi (1 pixel per 0.12 point), the plot shows about as
# many yellow pixels as the yellow area that --stats reports.
"$pave" --precision 0.005 --out fine.pdf || fail "a fine PDF: exit status $?"
pdftoppm -r 600 -png -singlefile -x 533 -y 400 -W 2134 -H 2134 fine.pdf fine || fail "pdftoppm failed on fine.pdf"
yellow_px=$(convert-im6.q16 fine.png -fuzz 25% -fill black -opaque white -fill white -opaque yellow -fill black +opaque white \
  -format "%[fx:round(mean*w*h)]" info:)
area=$(sed -n 's/^yellow area: //p' fine.txt)
expected_px=$(awk -v a="$area" 'BEGIN { printf "%d", a * (256 / (2 * 3.141592653589793) * 600 / 72) ^ 2 }')
[ "$yellow_px" -ge $((expected_px * 3 / 4)) ] ||
  fail "fine PDF: $yellow_px yellow pixels, the yellow area is $expected_px: the boundary is covered"

# Bad names and options: exit 2, one line, nothing written.
check_usage() { # check_usage EXPECTED_TEXT ARGS...
  want=$1; shift
  mkdir bad && cd bad || exit 1
  err=$("$pave" "$@" 2>&1 >/dev/null); status=$?
  [ $status -eq 2 ] || fail "'$*' exited with $status, not 2"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$*' wrote more than one line: $err"
  echo "$err" | grep -q -- "$want" || fail "'$*' said '$err', not '$want'"
  [ -z "$(ls)" ] || fail "'$*' wrote $(ls)"
  cd .. && rm -rf bad
}
check_usage "--out needs a name ending in .bmp, .png, .svg or .pdf, not 'paving.jpg'" --out paving.jpg
check_usage "not 'paving'" --out paving
check_usage "not 'dir.svg/paving'" --out dir.svg/paving
check_usage "not '/dev/null.gif'" --out /dev/null.gif
check_usage "--boxes needs a value" --out p.png --boxes
check_usage "--boxes needs a file name" --boxes ""
check_usage "--stats and --boxes - cannot both write" --stats --boxes -
check_usage "--out - and --boxes - cannot both write" --out - --boxes -
check_usage "--units needs deg or rad, not 'grad'" --out p.svg --units grad
check_usage "--units needs a value" --out p.svg --units

# A list that cannot be written: exit 1, the image is still whole.
"$pave" --boxes no/such/folder.csv --out kept.png 2> err.txt; status=$?
[ $status -eq 1 ] || fail "an unwritable --boxes exited with $status"
grep -q "cannot write the boxes to 'no/such/folder.csv'" err.txt || fail "unwritable --boxes said: $(cat err.txt)"

[ $failures -eq 0 ] && echo PASS
exit $failures
