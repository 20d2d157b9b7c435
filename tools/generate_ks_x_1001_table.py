#!/usr/bin/env python3
"""Writes src/encoding/ks_x_1001_table.h: the Unicode character of every
KS X 1001 code, the table through which the program converts EUC-KR to UTF-8
and back without any converter of the system.

    tools/generate_ks_x_1001_table.py [OUTPUT]

The table is run once and committed with this script. Its characters are
those of Python's codec euc_kr, plus the two codes that codec leaves out:
A2 E8, the circled ieung-u of the 2002 edition (U+327E), and A4 D4, the
Hangul filler (U+3164), which the codec keeps for its own sequences of
jamo. Every other code of the 94 x 94 (the user-defined rows C9 and FE, the
unused places of rows A2 to AC) has no character.
"""
import sys
from pathlib import Path

ROWS = range(0xA1, 0xFF)  # the first byte of a code
CELLS = range(0xA1, 0xFF)  # the second
ADDED = {
    (0xA2, 0xE8): 0x327E,  # CIRCLED HANGUL IEUNG U
    (0xA4, 0xD4): 0x3164,  # HANGUL FILLER
}


def character(first, second):
    """The code point of the code, or 0 when it has none."""
    if (first, second) in ADDED:
        return ADDED[(first, second)]
    try:
        text = bytes([first, second]).decode("euc_kr")
    except UnicodeDecodeError:
        return 0
    assert len(text) == 1 and ord(text) <= 0xFFFF, (first, second)
    return ord(text)


def main():
    root = Path(__file__).resolve().parent.parent
    output = (
        Path(sys.argv[1])
        if len(sys.argv) > 1
        else root / "src" / "encoding" / "ks_x_1001_table.h"
    )
    lines = [
        "// The Unicode character of every KS X 1001 code, row by row: entry",
        "// (first - 0xA1) * 94 + (second - 0xA1) for the code of the bytes",
        "// first, second (each 0xA1 to 0xFE); 0 where the code has no",
        "// character. Written by tools/generate_ks_x_1001_table.py; change",
        "// the script, not this file.",
        "#pragma once",
        "",
        "#include <array>",
        "",
        "namespace kajiyama::encoding::detail {",
        "",
        "inline constexpr int KS_X_1001_ROW_LENGTH = 94;",
        "",
        "// clang-format off",
        "inline constexpr std::array<char16_t, 94 * 94> KS_X_1001_CHARACTERS = {",
    ]
    count = 0
    for first in ROWS:
        row = [character(first, second) for second in CELLS]
        count += sum(1 for c in row if c != 0)
        lines.append(f"    // {first:02X} A1 to {first:02X} FE")
        for start in range(0, len(row), 8):
            lines.append(
                "    "
                + " ".join(f"0x{c:04X}," for c in row[start : start + 8])
            )
    lines += [
        "};",
        "// clang-format on",
        "",
        f"// Codes with a character: {count:,}.",
        f"inline constexpr int KS_X_1001_CHARACTER_COUNT = {count};",
        "",
        "}  // namespace kajiyama::encoding::detail",
        "",
    ]
    output.write_text("\n".join(lines), encoding="ascii")


if __name__ == "__main__":
    main()
