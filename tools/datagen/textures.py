"""Every picture: the overlays and menus the game draws and the textures its meshes name."""
import math
from canvas import Canvas
from common import Rng, clamp, smooth

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
MAGENTA = (255, 0, 255)


def noise(w, h, cells, seed, octaves=3):
    """Tileable value noise in 0..1, row-major."""
    out = [0.0] * (w * h)
    amp, total = 1.0, 0.0
    rng = Rng(seed)
    for o in range(octaves):
        n = cells << o
        grid = [rng.uniform() for _ in range(n * n)]
        sx, sy = n / w, n / h
        for y in range(h):
            fy = y * sy
            iy = int(fy)
            ty = smooth(fy - iy)
            r0 = (iy % n) * n
            r1 = ((iy + 1) % n) * n
            base = y * w
            for x in range(w):
                fx = x * sx
                ix = int(fx)
                tx = smooth(fx - ix)
                a = grid[r0 + ix % n]
                b = grid[r0 + (ix + 1) % n]
                c = grid[r1 + ix % n]
                d = grid[r1 + (ix + 1) % n]
                top = a + (b - a) * tx
                bot = c + (d - c) * tx
                out[base + x] += amp * (top + (bot - top) * ty)
        total += amp
        amp *= 0.5
    return [v / total for v in out]


def c8(v):
    return int(clamp(round(v), 0, 255))


def mix(a, b, t):
    return tuple(c8(a[i] + (b[i] - a[i]) * t) for i in range(3))


def ground_texture(seed, dark, light, speckle=None, speck_n=0, stripes=0.0):
    cv = Canvas(256, 256)
    n = noise(256, 256, 4, seed, 4)
    cv.shade(lambda x, y: mix(dark, light, n[y * 256 + x] * 1.6 - 0.3 + stripes * math.sin((x + 2 * y) * 0.098) * 0.1))
    if speckle:
        rng = Rng(seed + 1)
        for _ in range(speck_n):
            x, y = rng.randint(0, 255), rng.randint(0, 255)
            col = speckle[rng.next() % len(speckle)]
            for dx, dy in ((0, 0), (1, 0), (0, 1), (-1, 0), (0, -1)):
                cv.set((x + dx) % 256, (y + dy) % 256, col)
    return cv


def tx_sky():
    cv = Canvas(256, 256)
    n = noise(256, 256, 4, 91, 4)
    top, hor = (40, 95, 200), (190, 220, 250)

    def f(x, y):
        t = y / 255.0
        base = mix(top, hor, t ** 0.8)
        cloud = clamp((n[y * 256 + x] - 0.52) * 4.0, 0.0, 1.0) * (0.3 + 0.7 * math.sin(math.pi * t))
        return mix(base, (255, 255, 255), cloud * 0.85)
    cv.shade(f)
    return cv


def tx_brick():
    """A light tile with a bevelled rim; the material colour tints it."""
    cv = Canvas(128, 128)

    def f(x, y):
        e = min(x, y, 127 - x, 127 - y)
        if e < 4:
            v = 150 + e * 12
        elif e < 8:
            v = 255 if (x < y) == (x < 127 - y) else 215
        else:
            v = 232 + ((x * 7 + y * 13) % 11)
        return (v, v, v)
    cv.shade(f)
    for k in range(3):
        cv.rect(30, 30 + k * 2, 98, 31 + k * 2, (250, 250, 250))
    return cv


def tx_base():
    """Six by six tiles matching the 2.0 slot grid of the 12 x 12 base plate."""
    cv = Canvas(128, 128)
    n = noise(128, 128, 4, 5, 3)

    def f(x, y):
        gx, gy = x % 21.333, y % 21.333
        line = gx < 1.5 or gy < 1.5
        v = 150 if line else 210 + int(30 * n[y * 128 + x])
        if x < 3 or y < 3 or x > 124 or y > 124:
            v = 255
        return (v, v, v)
    cv.shade(f)
    return cv


def tx_rock():
    n = noise(128, 128, 4, 17, 4)
    cv = Canvas(128, 128)
    cv.shade(lambda x, y: mix((110, 100, 95), (215, 205, 195), n[y * 128 + x] * 1.5 - 0.25))
    return cv


def tx_face(side):
    """A cheerful face on skin colour; the border stays plain skin for the other sides of the head."""
    skin = (255, 206, 160)
    cv = Canvas(128, 128, skin)
    eye_w = (255, 255, 255)
    cv.round_rect(26, 44, 52, 76, 8, eye_w)
    cv.round_rect(76, 44, 102, 76, 8, eye_w)
    pupil = (30, 40, 90) if side == 0 else (90, 30, 20)
    cv.disc(42, 62, 8, pupil)
    cv.disc(86, 62, 8, pupil)
    cv.disc(45, 58, 2.5, WHITE)
    cv.disc(89, 58, 2.5, WHITE)
    cv.rect(24, 34, 52, 39, (120, 70, 40))
    cv.rect(76, 34, 104, 39, (120, 70, 40))
    cv.disc(22, 86, 8, (255, 160, 150))
    cv.disc(106, 86, 8, (255, 160, 150))
    # smile
    for i in range(30):
        a = math.pi * (0.15 + 0.7 * i / 29)
        cv.disc(64 - 20 * math.cos(a), 88 + 12 * math.sin(a), 3, (150, 40, 40))
    return cv


# ---------------------------------------------------------------- overlay pictures
def status_window():
    cv = Canvas(512, 512)
    # the window: light over the whole gauge area so the red stamina tint shows everywhere
    cv.rect(0, 0, 255, 126, (238, 232, 210))
    cv.rect(0, 0, 255, 4, (250, 215, 140))
    cv.rect(0, 122, 255, 126, (250, 215, 140))
    cv.rect(0, 0, 4, 126, (250, 215, 140))
    cv.rect(251, 0, 255, 126, (250, 215, 140))
    for y in range(8, 118, 8):
        cv.rect(140, y, 247, y + 4, (250, 246, 236))
    cv.text(126, 98, "STAMINA", 3, (196, 120, 70))
    return cv


def status_window2():
    cv = Canvas(256, 256)
    cv.round_rect(0, 0, 255, 126, 12, (220, 228, 245))
    cv.round_rect(6, 6, 249, 120, 8, (240, 244, 252))
    return cv


def jet():
    cv = Canvas(128, 128)

    def f(x, y):
        along = (1.0 - x / 127.0) ** 1.6
        across = math.sin(math.pi * (y + 0.5) / 128.0) ** 0.7
        flick = 0.85 + 0.15 * math.sin(y * 0.6 + x * 0.15)
        v = along * across * flick
        return (c8(255 * v), c8(255 * v * v), c8(200 * v ** 3))
    cv.shade(f)
    return cv


NAMES = [["PIP", "BOLT", "MOSS"], ["RUBY", "FLINT", "EMBER"]]
NAME_BANDS = [[(0, 61), (62, 122), (122, 191)], [(192, 253), (254, 315), (315, 382)]]


def name_plates():
    cv = Canvas(512, 512, MAGENTA)
    for s in range(2):
        fill = (60, 110, 235) if s == 0 else (230, 70, 60)
        rim = (170, 200, 255) if s == 0 else (255, 190, 170)
        for m in range(3):
            top, bot = NAME_BANDS[s][m]
            cv.round_rect(1, top + 2, 129, bot - 2, 10, rim)
            cv.round_rect(4, top + 5, 126, bot - 5, 8, fill)
            mid = (top + bot) / 2.0
            cv.text_centered(65, mid, NAMES[s][m], 3, WHITE, outline=(20, 20, 40))
    return cv


def sprite_glow():
    cv = Canvas(128, 128)

    def f(x, y):
        d = math.hypot(x - 63.5, y - 63.5) / 63.5
        v = clamp(1.0 - d, 0.0, 1.0) ** 1.8
        return (c8(250 * v), c8(250 * v), c8(250 * v))
    cv.shade(f)
    return cv


def radar_chara():
    cv = Canvas(16, 16)
    cv.polygon([(8, 1), (14, 14), (8, 11), (2, 14)], WHITE)
    return cv


def smoke():
    cv = Canvas(256, 256)
    rng = Rng(404)
    blobs = [(128, 128, 70)]
    for _ in range(9):
        a = rng.uniform(0, 6.283)
        r = rng.uniform(30, 60)
        blobs.append((128 + math.cos(a) * r, 128 + math.sin(a) * r * 0.8, rng.uniform(36, 55)))
    n = noise(256, 256, 4, 405, 3)

    def f(x, y):
        inside = False
        shade = 0.0
        for bx, by, br in blobs:
            d = math.hypot(x - bx, y - by)
            if d < br:
                inside = True
                shade = max(shade, 1.0 - d / br)
        if not inside:
            return BLACK
        v = 178 + 60 * shade + 17 * n[y * 256 + x] - 10 * (y / 255.0)
        return (c8(v), c8(v), c8(v + 4))
    cv.shade(f)
    return cv


def star():
    cv = Canvas(64, 64)
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = 30 if k % 2 == 0 else 12
        pts.append((31.5 + r * math.cos(a), 33 + r * math.sin(a)))
    cv.polygon(pts, (235, 235, 235))
    inner = [(31.5 + (p[0] - 31.5) * 0.55, 33 + (p[1] - 33) * 0.55) for p in pts]
    cv.polygon(inner, WHITE)
    return cv


def countdown():
    cv = Canvas(2048, 2048)
    for k, word in enumerate(("3", "2", "1", "GO!")):
        scale = 60 if len(word) == 1 else 56
        cx, cy = 1008, 512 * k + 256
        import font
        w = font.text_width7(word, scale)
        x0 = int(round(cx - w / 2.0))
        y0 = int(round(cy - 3.5 * scale))
        pts, _, _ = font.text_pixels7(word)
        for (px, py) in pts:
            x, y = x0 + px * scale, y0 + py * scale
            cv.rect(x, y, x + scale, y + scale, (200, 200, 200))
            cv.rect(x + 6, y + 6, x + scale - 6, y + scale - 6, WHITE)
    return cv


PAUSE_ROWS = ["RESUME", "OPTIONS", "TITLE", "QUIT GAME"]


def pause_menu():
    cv = Canvas(512, 512)
    cv.text_centered(256, 62, "PAUSE", 9, WHITE, outline=(90, 120, 200))
    for r, word in enumerate(PAUSE_ROWS):
        top = 140 + 96 * r
        cv.text_centered(246, top + 42, word, 5, (250, 250, 240), outline=(60, 60, 90))
    return cv


def volt():
    cv = Canvas(512, 512)
    rng = Rng(66)
    for k in range(7):
        x = rng.uniform(30, 480)
        y = 0.0
        while y < 512:
            nx = x + rng.uniform(-40, 40)
            ny = y + rng.uniform(20, 50)
            cv.line(x, y, nx, ny, 7, (120, 180, 255))
            cv.line(x, y, nx, ny, 3, (240, 250, 255))
            x, y = nx, ny
    return cv


def base_icon():
    cv = Canvas(16, 16)
    cv.rect(1, 6, 14, 14, WHITE)
    cv.polygon([(0, 7), (7.5, 0), (15, 7)], WHITE)
    cv.rect(6, 9, 9, 14, (120, 120, 120))
    return cv


def divider():
    cv = Canvas(64, 64)
    cv.rect(0, 0, 64, 40, (40, 50, 90))
    cv.rect(0, 2, 64, 6, (250, 220, 110))
    cv.rect(0, 34, 64, 38, (250, 220, 110))
    for k in range(4):
        x0 = k * 16
        cv.polygon([(x0, 10), (x0 + 8, 10), (x0 + 16, 20), (x0 + 8, 30), (x0, 30), (x0 + 8, 20)], (120, 160, 250))
    return cv


def arrow():
    cv = Canvas(128, 128)
    outline = [(40, 6), (88, 6), (88, 60), (118, 60), (64, 122), (10, 60), (40, 60)]
    cv.polygon(outline, WHITE)
    inner = [(48, 14), (80, 14), (80, 68), (100, 68), (64, 110), (28, 68), (48, 68)]
    cv.polygon(inner, (255, 200, 40))
    return cv


def option_pictures():
    cv = Canvas(512, 512)
    light = (250, 250, 250)
    cv.text_centered(80, 27, "STAGE", 5, light)
    for i in range(5):
        cv.text_centered(33 * i + 15, 91, str(i + 1), 4, light)
    cv.text_centered(95, 155, "2 PLAYERS", 3, light)
    cv.text_centered(95, 219, "VS CPU", 4, light)
    cv.text_centered(79, 283, "START", 5, light)
    return cv


CONFIG_ROWS = ["ATTACK/THROW", "JUMP", "TAKE/PUT", "CHANGE", "SET BASE", "CAMERA +", "CAMERA -", "CAMERA BACK",
               "PAUSE", "OK"]


def config_pictures():
    cv = Canvas(512, 512, (12, 40, 90))
    cv.rect(0, 0, 300, 440, (20, 30, 60))
    for r, label in enumerate(CONFIG_ROWS):
        top = 40 * r
        if r < 9:
            cv.rect(4, top + 3, 296, top + 37, (34, 48, 92))
        else:
            cv.rect(4, top + 3, 296, top + 37, (60, 110, 60))
        cv.text(14, top + 10, label, 3, WHITE)
    cv.rect(0, 400, 300, 440, (20, 30, 60))
    cv.rect(0, 480, 400, 511, (20, 30, 60))
    cv.text_centered(200, 495, "BUTTON SETTINGS", 3, (255, 230, 120))
    for b in range(12):
        top = 40 * b
        cv.rect(360, top, 440, top + 40, (20, 30, 60))
        cv.round_rect(364, top + 4, 436, top + 36, 8, (235, 235, 245))
        cv.text_centered(400, top + 20, "B%d" % (b + 1), 3, (20, 30, 60))
    return cv


def white_dot():
    return Canvas(1, 1, WHITE)


# path below Data, builder, size, colour key, description
NAMED = [
    ("Texture/ステータス.bmp", status_window, 512, 0xFF000000, "status window and stamina gauge"),
    ("Texture/ステータスウィンドウ2.bmp", status_window2, 256, 0xFF000000, "second status window (loaded, not drawn)"),
    ("Texture/Jet.bmp", jet, 128, 0, "aura glow panels"),
    ("Texture/name.bmp", name_plates, 512, 0xFFFF00FF, "six name plates"),
    ("Texture/Sprite2.bmp", sprite_glow, 128, 0xFFFFFFFF, "glow dot for debris and the throw arc"),
    ("Texture/キャラ_レーダー.bmp", radar_chara, 16, 0xFF000000, "radar character arrow"),
    ("Texture/煙.bmp", smoke, 256, 0xFF000000, "dash smoke puff"),
    ("Texture/キャラ_レーダーウィンドウ.bmp", white_dot, 1, 0, "white texel for tinted bars, fades and the radar window"),
    ("Texture/star.bmp", star, 64, 0, "hit star"),
    ("Texture/カウントダウン2.bmp", countdown, 2048, 0xFF000000, "count-down 3, 2, 1, GO!"),
    ("Texture/Pose.bmp", pause_menu, 512, 0xFF000000, "pause menu"),
    ("Texture/びりびり.bmp", volt, 512, 0xFF000000, "sparks (loaded, not drawn)"),
    ("Texture/Base.bmp", base_icon, 16, 0xFF000000, "radar base icon"),
    ("Texture/WindowDevideLine.bmp", divider, 64, 0xFF000000, "split-screen divider strip"),
    ("Texture/Arrow.bmp", arrow, 128, 0xFF000000, "skill target arrow"),
    ("Texture/Option2.bmp", option_pictures, 512, 0xFF000000, "option screen words"),
    ("Texture/Config.bmp", config_pictures, 512, 0, "button assignment panels"),
]

IMPLIED = [
    ("Texture/tx_grass.bmp", lambda: ground_texture(11, (60, 120, 40), (130, 200, 80), [(150, 210, 90), (70, 130, 50)], 500),
     256, "stage grass (Field2.x)"),
    ("Texture/tx_meadow.bmp", lambda: ground_texture(12, (80, 150, 50), (150, 215, 90),
                                                      [(255, 240, 90), (255, 255, 255), (250, 130, 170)], 420),
     256, "flowery meadow (Field3.x)"),
    ("Texture/tx_sand.bmp", lambda: ground_texture(13, (200, 165, 100), (245, 220, 160), None, 0, stripes=1.0),
     256, "sand (Ground2.x)"),
    ("Texture/tx_snow.bmp", lambda: ground_texture(14, (200, 215, 235), (250, 252, 255), [(180, 200, 230)], 200),
     256, "snow (Field5.x)"),
    ("Texture/tx_around.bmp", lambda: ground_texture(15, (70, 120, 50), (150, 190, 100), [(110, 90, 60)], 300),
     256, "grass around the field (GroundAround.x)"),
    ("Texture/tx_sky.bmp", tx_sky, 256, "sky with clouds (doom.x)"),
    ("Texture/tx_brick.bmp", tx_brick, 128, "bevelled tile of the parts"),
    ("Texture/tx_base.bmp", tx_base, 128, "tiled top of the bases"),
    ("Texture/tx_rock.bmp", tx_rock, 128, "rock and earth"),
    ("Texture/tx_face0.bmp", lambda: tx_face(0), 128, "face of the side 0 character"),
    ("Texture/tx_face1.bmp", lambda: tx_face(1), 128, "face of the side 1 character"),
]
