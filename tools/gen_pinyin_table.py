#!/usr/bin/env python3
"""Generates two tables of src/platform/ from Unihan_Readings.txt of Debian's unicode-data package.

pinyin_table.inc: the pinyin initial of every GB2312 Chinese character (the search code).

Level 1 of GB2312 (lead bytes 0xB0-0xD7) is ordered by pinyin, so its characters take the initial
of the run they stand in: that is the reading GB2312 lists first (长 c, 厦 x, 曾 z). Level 2 is
ordered by radical; its characters take the first kMandarin reading of Unihan_Readings.txt from
Debian's unicode-data package.
The table covers GBK lead bytes 0xB0-0xF7 and trail bytes 0xA1-0xFE (72 rows of 94 cells),
indexed by (lead - 0xB0) * 94 + (trail - 0xA1); an empty cell or one without a reading is '.'.

pinyin_readings.inc: the full reading (syllable and tone) of every CJK ideograph of U+3400-U+9FFF
that has one (the sort key). A character of GB2312 level 1 takes the reading of the run it stands
in, so that its sort key begins with its search code's initial: among all readings Unihan lists
for it (kMandarin first, then kXHC1983, kTGHZ2013, kHanyuPinyin, kHanyuPinlu), those with the run's
initial, and of several syllables the one its neighbours in the level share or the one between
theirs (长 chang, 厦 xia, 曾 zeng, 佛 fo). Every other character takes its first kMandarin reading.

Unihan's data is Unicode's: it and the tables made from it are used under the licence in
UNICODE-LICENSE.txt beside this script and beside the tables.

Usage: tools/gen_pinyin_table.py [--unihan PATH] [--output PATH] [--readings-output PATH]
"""

import argparse
import bz2
import io
import os
import re
import sys
import unicodedata
import zipfile

FIRST_LEAD, LAST_LEAD = 0xB0, 0xF7
FIRST_TRAIL, LAST_TRAIL = 0xA1, 0xFE
CELLS_PER_ROW = LAST_TRAIL - FIRST_TRAIL + 1
GB2312_HANZI = 6763

CANDIDATES = [
    "/usr/share/unicode/Unihan_Readings.txt",
    "/usr/share/unicode/Unihan_Readings.txt.bz2",
    "/usr/share/unicode/Unihan.zip",
]


def open_readings(path):
    """Text stream of Unihan_Readings.txt, plain, bzip2-compressed or inside Unihan.zip."""
    if path.endswith(".bz2"):
        return bz2.open(path, "rt", encoding="utf-8")
    if path.endswith(".zip"):
        archive = zipfile.ZipFile(path)
        return io.TextIOWrapper(archive.open("Unihan_Readings.txt"), encoding="utf-8")
    return open(path, encoding="utf-8")


READING_FIELDS = ["kMandarin", "kXHC1983", "kTGHZ2013", "kHanyuPinyin", "kHanyuPinlu"]


def field_readings(field, value):
    """The readings of one Unihan field's value, in the order it gives them."""
    out = []
    for entry in value.split():
        if field == "kMandarin":
            out.append(entry)
        elif field == "kHanyuPinlu":
            out.append(entry.split("(", 1)[0])
        else:  # "location[,location]:reading[,reading]"
            out.extend(entry.split(":", 1)[1].split(","))
    return out


def read_all_readings(path):
    """Code point -> the readings of every field of READING_FIELDS, in that order, without repeats."""
    by_field = {}
    with open_readings(path) as stream:
        for line in stream:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in READING_FIELDS:
                by_field.setdefault(int(code[2:], 16), {})[field] = field_readings(field, value)
    readings = {}
    for code, fields in by_field.items():
        ordered = []
        for field in READING_FIELDS:
            for reading in fields.get(field, []):
                if reading not in ordered:
                    ordered.append(reading)
        readings[code] = ordered
    return readings


def read_first_mandarin(path):
    """Code point -> first kMandarin reading, plus the Unicode version named in the header."""
    readings = {}
    version = "unknown"
    with open_readings(path) as stream:
        for line in stream:
            if line.startswith("# Unicode version:"):
                version = line.split(":", 1)[1].strip()
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field == "kMandarin":
                readings[int(code[2:], 16)] = value.split()[0]
    return readings, version


def initial(reading):
    """First letter of a reading, tone marks and the diaeresis of ü dropped."""
    bare = "".join(c for c in unicodedata.normalize("NFD", reading) if not unicodedata.combining(c))
    letter = bare[0].lower()
    if not "a" <= letter <= "z":
        raise ValueError(f"unexpected reading {reading!r}")
    return letter


TONE_MARKS = {"\u0304": 1, "\u0301": 2, "\u030C": 3, "\u0300": 4}


def syllable(reading):
    """(letters, tone) of a reading: ü as v, ê as e, tone 5 for the neutral tone. "lǜ" -> ("lv", 4)."""
    letters, tone = [], 5
    for c in unicodedata.normalize("NFD", reading.lower()):
        if c in TONE_MARKS:
            tone = TONE_MARKS[c]
        elif c == "\u0308":  # the diaeresis of ü
            letters[-1] = "v"
        elif c == "\u0302":  # the circumflex of ê
            pass
        else:
            letters.append(c)
    text = "".join(letters)
    if not re.fullmatch("[a-z]+", text):
        raise ValueError(f"unexpected reading {reading!r}")
    return text, tone


# First cell of each initial's run in level 1; the level ends at D7F9.
LEVEL1_RUNS = [
    (0xB0A1, "a"), (0xB0C5, "b"), (0xB2C1, "c"), (0xB4EE, "d"), (0xB6EA, "e"), (0xB7A2, "f"),
    (0xB8C1, "g"), (0xB9FE, "h"), (0xBBF7, "j"), (0xBFA6, "k"), (0xC0AC, "l"), (0xC2E8, "m"),
    (0xC4C3, "n"), (0xC5B6, "o"), (0xC5BE, "p"), (0xC6DA, "q"), (0xC8BB, "r"), (0xC8F6, "s"),
    (0xCBFA, "t"), (0xCDDA, "w"), (0xCEF4, "x"), (0xD1B9, "y"), (0xD4D1, "z"),
]
LEVEL1_END = 0xD7F9


def level1_initial(code):
    letter = None
    for start, run_letter in LEVEL1_RUNS:
        if code >= start:
            letter = run_letter
    return letter if code <= LEVEL1_END else None


def build_table(readings):
    cells = []
    hanzi = 0
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        for trail in range(FIRST_TRAIL, LAST_TRAIL + 1):
            try:
                char = bytes([lead, trail]).decode("gb2312")
            except UnicodeDecodeError:
                cells.append(".")
                continue
            hanzi += 1
            letter = level1_initial((lead << 8) | trail)
            if letter is None:
                reading = readings.get(ord(char))
                letter = initial(reading) if reading else "."
            cells.append(letter)
    return "".join(cells), hanzi


def level1_readings(all_readings):
    """Code point -> (letters, tone) of each level-1 character, read as its run and neighbours read it."""
    cells = []  # (code point, candidate syllables in order, {syllable: first tone})
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        for trail in range(FIRST_TRAIL, LAST_TRAIL + 1):
            letter = level1_initial((lead << 8) | trail)
            if letter is None:
                continue
            try:
                char = bytes([lead, trail]).decode("gb2312")
            except UnicodeDecodeError:
                continue
            syllables, tones = [], {}
            for reading in all_readings.get(ord(char), []):
                letters, tone = syllable(reading)
                if letters[0] != letter:
                    continue
                if letters not in tones:
                    syllables.append(letters)
                    tones[letters] = tone
            if not syllables:
                raise ValueError(f"no reading of {char} begins with {letter}")
            cells.append((ord(char), syllables, tones))
    # The level is ordered by syllable: a character of several syllables takes the one its nearest
    # single-syllable neighbours have, or the one between theirs.
    fixed = [c[1][0] if len(c[1]) == 1 else None for c in cells]
    chosen = {}
    for i, (code, syllables, tones) in enumerate(cells):
        pick = fixed[i]
        if pick is None:
            before = next((fixed[j] for j in range(i - 1, -1, -1) if fixed[j]), None)
            after = next((fixed[j] for j in range(i + 1, len(cells)) if fixed[j]), None)
            pick = next((s for s in syllables if s in (before, after)), None)
            if pick is None:  # the only character of its syllable
                pick = next((s for s in syllables if (before or "") < s < (after or "~")), None)
            if pick is None:
                pick = syllables[0]
                print(f"warning: {chr(code)} between {before} and {after}, read {pick}", file=sys.stderr)
        chosen[code] = (pick, tones[pick])
    return chosen


FIRST_IDEOGRAPH, LAST_IDEOGRAPH = 0x3400, 0x9FFF


def build_readings(all_readings):
    """Reading text ("cai4") -> its characters, for U+3400-U+9FFF."""
    level1 = level1_readings(all_readings)
    by_reading = {}
    for code in range(FIRST_IDEOGRAPH, LAST_IDEOGRAPH + 1):
        if code in level1:
            letters, tone = level1[code]
        else:
            mandarin = all_readings.get(code)
            if not mandarin:
                continue
            letters, tone = syllable(mandarin[0])
        by_reading.setdefault(reading_text(letters, tone), []).append(chr(code))
    return by_reading


def reading_text(letters, tone):
    """A reading as the sort key spells it: "cai4"; ü as u with its tone digit raised by five, so that
    lü comes after every tone of lu and before luan, as Chinese dictionaries and ICU order them
    (lu, lü, luan, lüe, lun)."""
    if "v" not in letters:
        return f"{letters}{tone}"
    if tone == 5:
        raise ValueError(f"neutral tone of {letters}")
    return letters.replace("v", "u") + str(tone + 5)


def render_readings(by_reading, version):
    lines = [
        "// Generated by tools/gen_pinyin_table.py from Unihan_Readings.txt, Unicode " + version + ". Do not edit;",
        "// rerun the script. The full pinyin reading of each CJK ideograph of U+3400-U+9FFF that has one:",
        "// its syllable and tone digit (5 for the neutral tone; ü as u with 6-9 for its tones, after u's),",
        "// then the characters of that reading.",
        "// GB2312 level 1 characters read as their place in that level does, the others as kMandarin's first.",
        "// Unicode's data, under the licence in UNICODE-LICENSE.txt beside this file.",
        "inline constexpr PinyinReading kPinyinReadings[] = {",
    ]
    per_line = 40
    for reading in sorted(by_reading):
        chars = "".join(by_reading[reading])
        chunks = [chars[i:i + per_line] for i in range(0, len(chars), per_line)]
        lines.append(f'    {{"{reading}", u"{chunks[0]}"' + ("},"if len(chunks) == 1 else ""))
        for k, chunk in enumerate(chunks[1:], 1):
            lines.append(f'        u"{chunk}"' + ("}," if k == len(chunks) - 1 else ""))
    lines.append("};")
    return "\n".join(lines) + "\n"


def render(table, version):
    lines = [
        "// Generated by tools/gen_pinyin_table.py: level 1 by its pinyin order, level 2 from",
        "// Unihan_Readings.txt, Unicode " + version + ", kMandarin, first reading. Do not edit; rerun the script.",
        "// Pinyin initial of each GB2312 cell: rows are GBK lead bytes 0xB0-0xF7, 94 cells each for",
        "// trail bytes 0xA1-0xFE; '.' marks a cell without a character or without a reading.",
        "// Unicode's data, under the licence in UNICODE-LICENSE.txt beside this file.",
        "inline constexpr char kPinyinInitials[] =",
    ]
    for row in range(LAST_LEAD - FIRST_LEAD + 1):
        chunk = table[row * CELLS_PER_ROW:(row + 1) * CELLS_PER_ROW]
        lines.append(f'    "{chunk}"  // {FIRST_LEAD + row:02X}')
    lines.append("    ;")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--unihan", help="Unihan_Readings.txt (.bz2) or Unihan.zip")
    parser.add_argument("--output", default=os.path.join(here, "..", "src", "platform", "pinyin_table.inc"))
    parser.add_argument("--readings-output",
                        default=os.path.join(here, "..", "src", "platform", "pinyin_readings.inc"))
    args = parser.parse_args()

    source = args.unihan or next((p for p in CANDIDATES if os.path.exists(p)), None)
    if source is None:
        sys.exit("Unihan_Readings.txt not found; install the unicode-data package or pass --unihan")

    readings, version = read_first_mandarin(source)
    table, hanzi = build_table(readings)
    missing = table.count(".") - (len(table) - hanzi)
    if hanzi != GB2312_HANZI:
        sys.exit(f"expected {GB2312_HANZI} GB2312 characters, found {hanzi}")
    if missing:
        print(f"warning: {missing} GB2312 characters have no kMandarin reading", file=sys.stderr)

    with open(args.output, "w", encoding="ascii", newline="\n") as out:
        out.write(render(table, version))
    print(f"{args.output}: {hanzi} characters, {hanzi - missing} with an initial, Unicode {version}")

    by_reading = build_readings(read_all_readings(source))
    with open(args.readings_output, "w", encoding="utf-8", newline="\n") as out:
        out.write(render_readings(by_reading, version))
    read = sum(len(chars) for chars in by_reading.values())
    print(f"{args.readings_output}: {read} characters in {len(by_reading)} readings")


if __name__ == "__main__":
    main()
