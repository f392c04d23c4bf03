"""Blueprint files: the two sides' buildings, the skill buildings and the title words."""
import font
from common import f6

BOX, PYRAMID, PRISM = 0, 1, 2

# Side buildings: a 2 x 2 block of boxes under a roof of four prisms with a pyramid spire on
# top (9 slots: 4 boxes, 4 prisms, 1 pyramid). Lowest layer at local y 0 (its parts rest on the
# base top at local y -1), slots on a 2.0 grid, bottom layer first so the lower slots fill
# first. The footprint is kept to 2 x 2 cells: the computer walks straight at a slot and puts
# the part down from 5.0 away, and parts already fitted block its way, so every slot must stay
# within reach from behind its filled neighbours.
SIDE_SLOTS = (
    [(BOX, 0, 0, 0, x, 0.0, z) for z in (-1.0, 1.0) for x in (-1.0, 1.0)]
    + [(PRISM, 0, 0, 0, x, 2.0, z) for z in (-1.0, 1.0) for x in (-1.0, 1.0)]
    + [(PYRAMID, 0, 0, 0, 0.0, 4.0, 0.0)]
)

# Side 1 builds the same house with the roof ridges turned a quarter (along z).
SIDE1_SLOTS = [(k, ax, (90 if k == PRISM else ay), az, x, y, z) for (k, ax, ay, az, x, y, z) in SIDE_SLOTS]

# The small skill building: a two-box wall with a spire and a roof.
SKILL_SLOTS = [
    (BOX, 0, 0, 0, -1.0, 0.0, 0.0),
    (BOX, 0, 0, 0, 1.0, 0.0, 0.0),
    (PYRAMID, 0, 0, 0, -1.0, 2.0, 0.0),
    (PRISM, 0, 90, 0, 1.0, 2.0, 0.0),
]

TITLE_COUNTS = {"Brickmoor4.txt": 185, "Start.txt": 66, "Config.txt": 85, "Exit.txt": 48}


def _word_slots(text, count, pitch, center_x, center_y, left_x=None):
    """Bricks of a menu word in the 5 x 5 brick font with a dotted underline of studs
    that makes up the exact brick count the title expects."""
    pts, width, height = font.text_pixels5(text)
    extra = count - len(pts)
    assert extra >= 0, (text, len(pts), count)
    if left_x is None:
        x0 = center_x - (width - 1) * pitch / 2.0
    else:
        x0 = left_x
    # rows: height rows of text, one gap row, the underline
    top_y = center_y + (height + 1) * pitch / 2.0
    slots = []
    # letter index per column for colouring: each letter one kind
    col_letter = {}
    x = 0
    for i, ch in enumerate(text):
        w = 3 if ch.upper() == "I" else 5
        for c in range(w):
            col_letter[x + c] = i
        x += w + 1
    for (c, r) in sorted(pts, key=lambda p: (-p[1], p[0])):
        # letters alternate between solid boxes and prisms; pyramids are the studs underneath
        kind = BOX if col_letter.get(c, 0) % 2 == 0 else PRISM
        slots.append((kind, 0, 0, 0, x0 + c * pitch, top_y - r * pitch, 0.0))
    if extra:
        step = max(1, (width - 1) // max(1, extra))
        span = step * (extra - 1)
        c0 = (width - 1 - span) // 2
        for k in range(extra):
            c = c0 + k * step
            slots.append((PYRAMID, 0, 0, 0, x0 + c * pitch, top_y - (height + 1) * pitch, 0.0))
    # bottom rows first: the underline, then the letters from the bottom up
    slots.sort(key=lambda s: (s[5], s[4]))
    return slots


def _logo_slots(count):
    """The logo: the game's name in 5 x 7 letters standing on a row of pyramid studs."""
    pts, width, height = font.text_pixels7("BRICKMOOR")
    pitch = 2.0
    ledge = count - len(pts)
    assert 0 < ledge <= width
    x0 = 22.0 - (width - 1) * pitch / 2.0
    slots = []
    c0 = (width - ledge) // 2
    for k in range(ledge):
        slots.append((PYRAMID, 0, 0, 0, x0 + (c0 + k) * pitch, 0.0, 0.0))
    for (c, r) in sorted(pts, key=lambda p: (-p[1], p[0])):
        kind = BOX if (c // 6) % 2 == 0 else PRISM
        slots.append((kind, 0, 0, 0, x0 + c * pitch, 2.0 * (height - r) + 0.4, 0.0))
    return slots


def title_words():
    return {
        "Brickmoor4.txt": _logo_slots(185),
        # Start: cursor row 0 sits at world y -4.5 at depth 50, the word is placed at (10, -10, 50)
        "Start.txt": _word_slots("START", 66, 2.5, None, 5.5, left_x=-54.0),
        # Config: row 1 at world y -25.5, placed at (-10, -30, 50)
        "Config.txt": _word_slots("CONFIG", 85, 2.5, None, 4.5, left_x=-34.0),
        # Exit: row 2 at world y -46.5, placed at (-5, -55, 50)
        "Exit.txt": _word_slots("EXIT", 48, 2.5, None, 8.5, left_x=-39.0),
    }


def render(slots, title):
    lines = ["PartsNum=%d" % len(slots), "# %s: kind, rotation x y z in degrees, position x y z" % title]
    for i, (k, ax, ay, az, x, y, z) in enumerate(slots):
        lines += ["Parts_No=%d" % i, str(k), str(ax), str(ay), str(az), f6(x), f6(y), f6(z), "--------"]
    return ("\n".join(lines) + "\n").encode("ascii")


def all_blueprints():
    """(path below Data, slots, description)"""
    out = [
        ("Object/TEST_OBJECT04.txt", SIDE_SLOTS, "side 0 house"),
        ("Object/TEST_OBJECT02.txt", SIDE1_SLOTS, "side 1 house, also a skill building"),
        ("Object/TEST_OBJECT01.txt", SKILL_SLOTS, "small skill building"),
    ]
    for name, slots in title_words().items():
        out.append(("Object/" + name, slots, "title word " + name[:-4]))
    return out


def parse(data):
    """Reads a blueprint the way the game does: count and index from the tenth character,
    seven value lines per record (atoi / atof)."""
    import re
    lines = data.decode("ascii").split("\n")

    def atoi(s):
        m = re.match(r"\s*([+-]?\d+)", s)
        return int(m.group(1)) if m else 0

    def atof(s):
        m = re.match(r"\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)", s)
        return float(m.group(1)) if m else 0.0

    n = atoi(lines[0][9:])
    slots = [None] * n
    for k in range(n):
        b = 2 + 9 * k
        idx = atoi(lines[b][9:])
        vals = lines[b + 1:b + 8]
        slots[idx] = (atoi(vals[0]), atoi(vals[1]), atoi(vals[2]), atoi(vals[3]),
                      atof(vals[4]), atof(vals[5]), atof(vals[6]))
    return slots
