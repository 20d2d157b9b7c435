#!/usr/bin/env bash
# Turns a kajiyama report into a PDF for printing: one page per section of
# the report (each form feed starts a page), A4 landscape, in the Korean
# monospace font NanumGothicCoding, so that the tables stay in their columns
# (a Hangul character takes the width of two digits, as in the report).
#
#   tools/report-pdf.sh REPORT [PDF]        (PDF defaults to REPORT.pdf)
#
# Needs iconv (glibc), rsvg-convert (Debian: librsvg2-bin) and the font
# (fonts-nanum-coding). When they are missing and the variable CI is set,
# they are installed with apt-get; otherwise the script says what to
# install. (paps, the other way from text to print, writes PostScript only
# in the version Debian 12 has; rsvg-convert writes the PDF itself.)
#
# A byte of the report that is not EUC-KR (a Hangul name cut in half by its
# field, for instance) is left out of the PDF, with a warning.
set -euo pipefail

usage() {
  echo "usage: $0 REPORT [PDF]" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
report="$1"
pdf="${2:-$1.pdf}"
[ -f "$report" ] || { echo "$0: no such report: $report" >&2; exit 1; }

FONT="NanumGothicCoding"
# A4 landscape in points, and the margin on every side.
PAGE_WIDTH=842
PAGE_HEIGHT=595
MARGIN=28

have_font() { [ -n "$(fc-list "$FONT" 2>/dev/null)" ]; }

if ! command -v rsvg-convert >/dev/null || ! command -v fc-list >/dev/null ||
   ! have_font; then
  if [ -n "${CI:-}" ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      librsvg2-bin fonts-nanum-coding fontconfig >/dev/null
  else
    echo "$0: needs rsvg-convert and the font $FONT" \
         "(Debian: apt-get install librsvg2-bin fonts-nanum-coding)" >&2
    exit 1
  fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The report as UTF-8 lines without their CR.
if ! iconv -f EUC-KR -t UTF-8 "$report" >/dev/null 2>&1; then
  echo "$0: warning: bytes of $report that are not EUC-KR are left out" >&2
fi
iconv -c -f EUC-KR -t UTF-8 "$report" 2>/dev/null | tr -d '\r' > "$work/report.txt"

# One font size for every page, from the widest line (the report's columns
# are its EUC-KR bytes) and the longest section. The font's characters are
# half an em wide, its Hangul one em; lines are 1.15 em apart.
read -r columns lines < <(
  tr -d '\r' < "$report" |
    LC_ALL=C awk 'BEGIN { RS = "\f" }
      { n = split($0, row, "\n"); if (n > maxLines) maxLines = n
        for (i = 1; i <= n; i++)
          if (length(row[i]) > maxColumns) maxColumns = length(row[i]) }
      END { print maxColumns + 0, maxLines + 0 }')
[ "$columns" -gt 0 ] || { echo "$0: $report is empty" >&2; exit 1; }

LC_ALL=C awk -v dir="$work" -v font="$FONT" -v columns="$columns" \
    -v lines="$lines" -v width="$PAGE_WIDTH" -v height="$PAGE_HEIGHT" \
    -v margin="$MARGIN" '
  function escape(s) {
    gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s)
    gsub(/[\001-\010\013-\037\177]/, " ", s)
    return s
  }
  BEGIN {
    RS = "\f"
    size = (width - 2 * margin) / (columns * 0.5)
    bySections = (height - 2 * margin) / (lines * 1.15)
    if (bySections < size) size = bySections
    pages = 0
  }
  # The report starts with a form feed: nothing stands before the first.
  NR == 1 && $0 ~ /^\n*$/ { next }
  {
    file = sprintf("%s/page-%04d.svg", dir, ++pages)
    printf "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" > file
    printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%dpt\" height=\"%dpt\" viewBox=\"0 0 %d %d\">\n", width, height, width, height > file
    printf "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n" > file
    printf "<g font-family=\"%s\" font-size=\"%.3f\" fill=\"black\" xml:space=\"preserve\">\n", font, size > file
    n = split($0, row, "\n")
    # A section ends with the line end of its last record.
    if (n > 0 && row[n] == "") n--
    for (i = 1; i <= n; i++) {
      if (row[i] ~ /^ *$/) continue
      printf "<text x=\"%d\" y=\"%.3f\">%s</text>\n", margin, margin + size * (0.9 + 1.15 * (i - 1)), escape(row[i]) > file
    }
    printf "</g>\n</svg>\n" > file
    close(file)
  }' "$work/report.txt"

pages=("$work"/page-*.svg)
[ -e "${pages[0]}" ] || { echo "$0: $report has no sections" >&2; exit 1; }
rsvg-convert -f pdf -o "$pdf" "${pages[@]}"
echo "$pdf: ${#pages[@]} pages"
