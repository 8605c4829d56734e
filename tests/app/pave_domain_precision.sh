#!/bin/sh
# quellor-pave --domain with sides of unequal length: the precision is the
# one asked for times the first angle's range over 2 pi, as --help says,
# whichever side is the longer. The paver bisects an undecided box along its
# widest side while that side is at least the precision, so every undecided
# box of the list has its widest side below the scaled precision and at
# least half of it (it is half of a box that was still cut).
#   pave_domain_precision.sh QUELLOR_PAVE
set -u
pave=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$pave" --help | tr -s ' \n' ' ' | grep -q 'E x (X1HI - X1LO) / 2pi' ||
  fail "--help no longer gives the precision as E x (X1HI - X1LO) / 2pi"

# DOMAIN PRECISION: the first angle narrower than the second, then wider,
# both across the boundary of the feasible set.
while read -r domain precision; do
  "$pave" --domain "$domain" --precision "$precision" --boxes boxes.csv --out domain.bmp ||
    { fail "--domain $domain --precision $precision exited with $?"; continue; }
  awk -F, -v domain="$domain" -v e="$precision" '
    BEGIN {
      split(domain, d, ",")
      scaled = e * (d[2] - d[1]) / (2 * 3.141592653589793)
      # The bounds are printed with 17 significant digits.
      slack = 1e-12 * scaled
    }
    NR == 1 || $5 != "undecided" { next }
    {
      w = $2 - $1; if ($4 - $3 > w) w = $4 - $3
      n++
      if (w >= scaled + slack || w < scaled / 2 - slack) {
        if (bad < 3) printf "undecided box %s,%s,%s,%s: widest side %.17g, the scaled precision %.17g\n",
                            $1, $2, $3, $4, w, scaled
        bad++
      }
    }
    END {
      if (n == 0) { print "no undecided box"; bad = 1 }
      exit bad > 0
    }' boxes.csv || fail "--domain $domain --precision $precision: not paved at the precision scaled with the first angle"
done <<EOF
0.2,0.7,-1,1 0.05
0.2,0.7,-1,1 0.02
-1,3,0.4,0.9 0.05
-1,3,0.4,0.9 0.3
EOF

[ $failures -eq 0 ] && echo PASS
exit $failures
