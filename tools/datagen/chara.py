"""The two skinned characters: a blocky figure on a 20-bone skeleton with ten motions.

Model space: feet on y 0, facing +z, about 3.2 tall. Each body block is weighted fully to
one bone. The frames' matrices hold the standing pose; every animation set keys every bone
(rotation, scale and translation) with keys at 0 and at the set's period."""
import math
import xmath
from meshbuild import Mesh, Material, box_faces, mul as vmul, add as vadd
from meshbuild import mesh_body, HEADER
from common import f6

TICKS = 4800

# name, parent, offset from the parent joint
SKELETON = [
    ("Hips", None, (0.0, 1.18, 0.0)),
    ("Spine", "Hips", (0.0, 0.15, 0.0)),
    ("Chest", "Spine", (0.0, 0.5, 0.0)),
    ("Neck", "Chest", (0.0, 0.62, 0.0)),
    ("Head", "Neck", (0.0, 0.1, 0.0)),
    ("Shoulder_R", "Chest", (0.2, 0.55, 0.0)),
    ("UpperArm_R", "Shoulder_R", (0.34, 0.0, 0.0)),
    ("LowerArm_R", "UpperArm_R", (0.0, -0.82, 0.0)),
    ("Hand_R", "LowerArm_R", (0.0, -0.8, 0.0)),
    ("Shoulder_L", "Chest", (-0.2, 0.55, 0.0)),
    ("UpperArm_L", "Shoulder_L", (-0.34, 0.0, 0.0)),
    ("LowerArm_L", "UpperArm_L", (0.0, -0.82, 0.0)),
    ("Hand_L", "LowerArm_L", (0.0, -0.8, 0.0)),
    ("UpperLeg_R", "Hips", (0.24, -0.06, 0.0)),
    ("LowerLeg_R", "UpperLeg_R", (0.0, -0.56, 0.0)),
    ("Foot_R", "LowerLeg_R", (0.0, -0.5, 0.0)),
    ("UpperLeg_L", "Hips", (-0.24, -0.06, 0.0)),
    ("LowerLeg_L", "UpperLeg_L", (0.0, -0.56, 0.0)),
    ("Foot_L", "LowerLeg_L", (0.0, -0.5, 0.0)),
]
BONES = [b[0] for b in SKELETON]
PARENT = {b[0]: b[1] for b in SKELETON}
OFFSET = {b[0]: b[2] for b in SKELETON}
CHILDREN = {}
for _n, _p, _o in SKELETON:
    CHILDREN.setdefault(_p, []).append(_n)
PALM = (0.0, -0.16, 0.0)  # palm centre below the hand joint

# Hand frames found by name by the game: the first hand is the throwing hand.
HAND_NAMES = {0: ("Hand_R_A", "Hand_L_A"), 1: ("Hand_R_B", "Hand_L_B")}

SET_NAMES = ["Walk", "Throw", "Dash", "PickUp", "CarryStand", "CarryWalk", "Stand", "Down", "Blow", "Attack"]
PERIODS = {"Walk": 1.0, "Throw": 0.8, "Dash": 0.7, "PickUp": 1.0, "CarryStand": 2.0, "CarryWalk": 1.0,
           "Stand": 2.0, "Down": 1.0, "Blow": 0.6, "Attack": 0.8}

CARRY_TARGET_Y = 4.25
CARRY_TARGET_Z = 0.3


def set_order(side):
    """Motion of each animation set number; side 1 has the two carry sets swapped."""
    order = list(SET_NAMES)
    if side == 1:
        order[4], order[5] = order[5], order[4]
    return order


# ---------------------------------------------------------------- kinematics
def local_matrix(name, pose):
    rx, ry, rz = pose.get(name, (0.0, 0.0, 0.0))
    ox, oy, oz = OFFSET[name]
    if name == "Hips":
        dx, dy, dz = pose.get("_root", (0.0, 0.0, 0.0))
        ox, oy, oz = ox + dx, oy + dy, oz + dz
    return xmath.mul(xmath.yaw_pitch_roll_deg(rx, ry, rz), xmath.translation(ox, oy, oz))


def world_matrices(pose):
    w = {}
    for name in BONES:
        l = local_matrix(name, pose)
        p = PARENT[name]
        w[name] = l if p is None else xmath.mul(l, w[p])
    return w


def palms(pose, w=None):
    w = w or world_matrices(pose)
    return xmath.transform(PALM, w["Hand_R"]), xmath.transform(PALM, w["Hand_L"])


def chain_world(pose, name):
    """World matrix of one bone, walking only its ancestors."""
    m = local_matrix(name, pose)
    p = PARENT[name]
    while p is not None:
        m = xmath.mul(m, local_matrix(p, pose))
        p = PARENT[p]
    return m


def _arm_error(pose, side, target):
    p = xmath.transform(PALM, chain_world(pose, "Hand_" + side))
    return sum((a - b) ** 2 for a, b in zip(p, target))


def solve_arm(pose, side, target):
    """Turns the upper arm (x, z) and the elbow (x) until the palm reaches target."""
    pose = dict(pose)
    keys = [("UpperArm_" + side, 0), ("UpperArm_" + side, 2), ("LowerArm_" + side, 0)]
    step = 20.0
    err = _arm_error(pose, side, target)
    while step > 0.02:
        improved = False
        for bone, axis in keys:
            for sgn in (1.0, -1.0):
                r = list(pose.get(bone, (0.0, 0.0, 0.0)))
                r[axis] += sgn * step
                if bone.startswith("LowerArm") and not (-150.0 <= r[0] <= 0.0):
                    continue
                trial = dict(pose)
                trial[bone] = tuple(r)
                e = _arm_error(trial, side, target)
                if e < err:
                    pose, err, improved = trial, e, True
                    break
        if not improved:
            step *= 0.5
    return pose


def grounded(pose):
    """Moves the hips up or down so the lower foot rests on y 0."""
    w = world_matrices(pose)
    low = min(xmath.transform((0.0, -0.1, 0.0), w["Foot_R"])[1], xmath.transform((0.0, -0.1, 0.0), w["Foot_L"])[1])
    r = pose.get("_root", (0.0, 0.0, 0.0))
    out = dict(pose)
    out["_root"] = (r[0], r[1] - low, r[2])
    return out


# ---------------------------------------------------------------- poses
def S(a):
    return math.sin(2.0 * math.pi * a)


def C(a):
    return math.cos(2.0 * math.pi * a)


def stand_pose(p=0.0):
    return grounded(_stand_raw(p))


def _stand_raw(p):
    b = 1.5 * S(p)
    return {
        "Chest": (b, 0.0, 0.0), "Neck": (-b * 0.5, 0.0, 0.0), "Head": (2.0 * S(p + 0.2), 0.0, 0.0),
        "Shoulder_R": (0.0, 0.0, 0.0), "Shoulder_L": (0.0, 0.0, 0.0),
        "UpperArm_R": (4.0 + 2.0 * S(p), 0.0, 12.0), "UpperArm_L": (4.0 + 2.0 * S(p), 0.0, -12.0),
        "LowerArm_R": (-25.0, 0.0, 0.0), "LowerArm_L": (-25.0, 0.0, 0.0),
        "Hand_R": (0.0, 0.0, 0.0), "Hand_L": (0.0, 0.0, 0.0),
        "UpperLeg_R": (0.0, 0.0, 3.0), "UpperLeg_L": (0.0, 0.0, -3.0),
        "LowerLeg_R": (2.0, 0.0, 0.0), "LowerLeg_L": (2.0, 0.0, 0.0),
        "Foot_R": (-2.0, 0.0, -3.0), "Foot_L": (-2.0, 0.0, 3.0),
        "_root": (0.0, 0.02 * C(p), 0.0),
    }


def legs_walk(p, swing, knee, lean, bob):
    s = S(p)
    kr = knee * max(0.0, S(p + 0.25)) + 6.0
    kl = knee * max(0.0, S(p + 0.75)) + 6.0
    return {
        "UpperLeg_R": (-swing * s, 0.0, 3.0), "UpperLeg_L": (swing * s, 0.0, -3.0),
        "LowerLeg_R": (kr, 0.0, 0.0), "LowerLeg_L": (kl, 0.0, 0.0),
        "Foot_R": (-0.4 * kr + 0.3 * swing * s, 0.0, 0.0), "Foot_L": (-0.4 * kl - 0.3 * swing * s, 0.0, 0.0),
        "Spine": (lean, 4.0 * s, 0.0), "Chest": (0.0, -6.0 * s, 0.0),
        "_root": (0.0, bob * C(2 * p), 0.0),
    }


def walk_pose(p, swing=26.0, arm=24.0, knee=38.0, lean=4.0, elbow=-30.0, bob=0.05):
    pose = stand_pose(0.0)
    pose.update(legs_walk(p, swing, knee, lean, bob))
    s = S(p)
    pose["UpperArm_R"] = (arm * s, 0.0, 10.0)
    pose["UpperArm_L"] = (-arm * s, 0.0, -10.0)
    pose["LowerArm_R"] = (elbow - 10.0 * max(0.0, -s), 0.0, 0.0)
    pose["LowerArm_L"] = (elbow - 10.0 * max(0.0, s), 0.0, 0.0)
    pose["Head"] = (-lean * 0.5, -3.0 * s, 0.0)
    return grounded(pose)


def dash_pose(p):
    return walk_pose(p, swing=42.0, arm=50.0, knee=75.0, lean=14.0, elbow=-80.0, bob=0.09)


_CARRY_CACHE = {}


def carry_arms(base):
    """Arms raised so the palms are 2.0 apart above the head, holding a part between them."""
    key = tuple(sorted((k, v) for k, v in base.items()))
    if key not in _CARRY_CACHE:
        pose = dict(base)
        pose["Shoulder_R"] = (0.0, 0.0, 30.0)
        pose["Shoulder_L"] = (0.0, 0.0, -30.0)
        pose["UpperArm_R"] = (-170.0, 0.0, 10.0)
        pose["UpperArm_L"] = (-170.0, 0.0, -10.0)
        pose["LowerArm_R"] = (-20.0, 0.0, 0.0)
        pose["LowerArm_L"] = (-20.0, 0.0, 0.0)
        pose = solve_arm(pose, "R", (1.0, CARRY_TARGET_Y, CARRY_TARGET_Z))
        pose = solve_arm(pose, "L", (-1.0, CARRY_TARGET_Y, CARRY_TARGET_Z))
        _CARRY_CACHE[key] = {k: pose[k] for k in ("Shoulder_R", "Shoulder_L", "UpperArm_R", "UpperArm_L",
                                                   "LowerArm_R", "LowerArm_L")}
    return _CARRY_CACHE[key]


def carry_stand_pose(p):
    pose = stand_pose(0.0)
    pose["Chest"] = (0.0, 0.0, 0.0)
    pose["Neck"] = (0.0, 0.0, 0.0)
    pose["Head"] = (-8.0, 0.0, 0.0)
    pose.update(carry_arms(pose))
    pose["UpperLeg_R"] = (0.0, 0.0, 6.0)
    pose["UpperLeg_L"] = (0.0, 0.0, -6.0)
    pose["Foot_R"] = (0.0, 0.0, -6.0)
    pose["Foot_L"] = (0.0, 0.0, 6.0)
    pose["LowerLeg_R"] = (4.0 + 3.0 * (1 - C(p)), 0.0, 0.0)
    pose["LowerLeg_L"] = (4.0 + 3.0 * (1 - C(p)), 0.0, 0.0)
    return grounded(pose)


def carry_walk_pose(p):
    pose = stand_pose(0.0)
    pose.update(legs_walk(p, 22.0, 34.0, 0.0, 0.04))
    pose["Spine"] = (0.0, 0.0, 0.0)
    pose["Chest"] = (0.0, 0.0, 0.0)
    pose["Neck"] = (0.0, 0.0, 0.0)
    pose["Head"] = (-8.0, 0.0, 0.0)
    pose.update(carry_arms({k: v for k, v in pose.items() if k in ("Spine", "Chest")}))
    return grounded(pose)


def crouch_pose(depth):
    """Knees bent by depth (0..1), back leaning forward."""
    pose = stand_pose(0.0)
    pose["UpperLeg_R"] = (-70.0 * depth, 0.0, 8.0)
    pose["UpperLeg_L"] = (-70.0 * depth, 0.0, -8.0)
    pose["LowerLeg_R"] = (110.0 * depth, 0.0, 0.0)
    pose["LowerLeg_L"] = (110.0 * depth, 0.0, 0.0)
    pose["Foot_R"] = (-40.0 * depth, 0.0, -8.0)
    pose["Foot_L"] = (-40.0 * depth, 0.0, 8.0)
    pose["Spine"] = (30.0 * depth, 0.0, 0.0)
    pose["Head"] = (-20.0 * depth, 0.0, 0.0)
    return pose


def pickup_poses():
    low = crouch_pose(0.85)
    low = grounded(low)
    low["Shoulder_R"] = (0.0, 0.0, 0.0)
    low["Shoulder_L"] = (0.0, 0.0, 0.0)
    low["UpperArm_R"] = (-60.0, 0.0, 20.0)
    low["UpperArm_L"] = (-60.0, 0.0, -20.0)
    w = world_matrices(low)
    y = 1.15
    low = solve_arm(low, "R", (1.0, y, 1.35))
    low = solve_arm(low, "L", (-1.0, y, 1.35))
    mid = crouch_pose(0.4)
    mid["Shoulder_R"] = (0.0, 0.0, 15.0)
    mid["Shoulder_L"] = (0.0, 0.0, -15.0)
    mid["UpperArm_R"] = (-110.0, 0.0, 20.0)
    mid["UpperArm_L"] = (-110.0, 0.0, -20.0)
    mid = grounded(mid)
    mid = solve_arm(mid, "R", (1.0, 3.0, 0.9))
    mid = solve_arm(mid, "L", (-1.0, 3.0, 0.9))
    top = carry_stand_pose(0.0)
    return [(0.0, low), (0.3, low), (0.6, mid), (0.9, top), (1.0, top)]


def throw_poses(side):
    st = stand_pose(0.0)
    if side == 0:
        # one hand: the part rests on the first (right) hand raised behind the head
        raised = dict(st)
        raised["Spine"] = (-6.0, -15.0, 0.0)
        raised["Shoulder_R"] = (0.0, 0.0, 25.0)
        raised["UpperArm_R"] = (-150.0, 0.0, 30.0)
        raised["UpperArm_L"] = (-70.0, 0.0, -10.0)
        raised["LowerArm_L"] = (-10.0, 0.0, 0.0)
        raised = solve_arm(raised, "R", (0.8, 4.3, -0.5))
        wind = dict(raised)
        wind["Spine"] = (-12.0, -25.0, 0.0)
        wind = solve_arm(wind, "R", (0.9, 4.1, -1.0))
        release = dict(st)
        release["Spine"] = (18.0, 20.0, 0.0)
        release["Shoulder_R"] = (0.0, 0.0, 15.0)
        release["UpperArm_R"] = (-120.0, 0.0, 10.0)
        release["UpperArm_L"] = (10.0, 0.0, -20.0)
        release = solve_arm(release, "R", (0.5, 3.4, 1.5))
        follow = dict(st)
        follow["Spine"] = (22.0, 25.0, 0.0)
        follow["UpperArm_R"] = (-40.0, 0.0, -10.0)
        follow["LowerArm_R"] = (-20.0, 0.0, 0.0)
        follow["UpperArm_L"] = (20.0, 0.0, -20.0)
    else:
        # both hands hold the part overhead, then swing it forward
        raised = dict(st)
        raised["Spine"] = (-10.0, 0.0, 0.0)
        raised["Shoulder_R"] = (0.0, 0.0, 30.0)
        raised["Shoulder_L"] = (0.0, 0.0, -30.0)
        raised["UpperArm_R"] = (-170.0, 0.0, 10.0)
        raised["UpperArm_L"] = (-170.0, 0.0, -10.0)
        raised = solve_arm(raised, "R", (1.0, 4.2, -0.4))
        raised = solve_arm(raised, "L", (-1.0, 4.2, -0.4))
        wind = dict(raised)
        wind["Spine"] = (-18.0, 0.0, 0.0)
        wind = solve_arm(wind, "R", (1.0, 4.0, -0.9))
        wind = solve_arm(wind, "L", (-1.0, 4.0, -0.9))
        release = dict(st)
        release["Spine"] = (20.0, 0.0, 0.0)
        release["Shoulder_R"] = (0.0, 0.0, 15.0)
        release["Shoulder_L"] = (0.0, 0.0, -15.0)
        release["UpperArm_R"] = (-110.0, 0.0, 10.0)
        release["UpperArm_L"] = (-110.0, 0.0, -10.0)
        release = solve_arm(release, "R", (1.0, 3.2, 1.5))
        release = solve_arm(release, "L", (-1.0, 3.2, 1.5))
        follow = dict(st)
        follow["Spine"] = (26.0, 0.0, 0.0)
        follow["UpperArm_R"] = (-50.0, 0.0, 15.0)
        follow["UpperArm_L"] = (-50.0, 0.0, -15.0)
    follow["UpperLeg_R"] = (-20.0, 0.0, 3.0)
    follow["LowerLeg_R"] = (25.0, 0.0, 0.0)
    follow["UpperLeg_L"] = (15.0, 0.0, -3.0)
    release["UpperLeg_R"] = (-15.0, 0.0, 3.0)
    release["LowerLeg_R"] = (15.0, 0.0, 0.0)
    release["UpperLeg_L"] = (10.0, 0.0, -3.0)
    raised = grounded(raised)
    wind = grounded(wind)
    release = grounded(release)
    follow = grounded(follow)
    # release at 0.35 of the period, the motion is over at 0.9
    return [(0.0, raised), (0.14, wind), (0.28, release), (0.44, follow), (0.72, st), (0.8, st)]


def attack_poses():
    st = stand_pose(0.0)
    coil = crouch_pose(0.7)
    coil["Spine"] = (35.0, 0.0, 0.0)
    for s, sg in (("R", 1.0), ("L", -1.0)):
        coil["UpperArm_" + s] = (40.0, 0.0, sg * 25.0)
        coil["LowerArm_" + s] = (-100.0, 0.0, 0.0)
    coil = grounded(coil)
    shake = dict(coil)
    shake["Spine"] = (38.0, 6.0, 0.0)
    shake = grounded(shake)
    burst = dict(st)
    burst["Spine"] = (25.0, 0.0, 0.0)
    burst["Head"] = (-20.0, 0.0, 0.0)
    for s, sg in (("R", 1.0), ("L", -1.0)):
        burst["Shoulder_" + s] = (0.0, 0.0, sg * 10.0)
        burst["UpperArm_" + s] = (-100.0, 0.0, sg * 8.0)
        burst["LowerArm_" + s] = (-5.0, 0.0, 0.0)
    burst["UpperLeg_R"] = (-45.0, 0.0, 3.0)
    burst["LowerLeg_R"] = (40.0, 0.0, 0.0)
    burst["UpperLeg_L"] = (30.0, 0.0, -3.0)
    burst["LowerLeg_L"] = (10.0, 0.0, 0.0)
    burst = grounded(burst)
    # the blow lands at 0.9 of the period: the burst is reached just before
    return [(0.0, st), (0.2, coil), (0.4, shake), (0.6, coil), (0.7, burst), (0.8, burst)]


def blow_pose(p):
    s = S(p)
    return {
        "Spine": (-15.0 + 5.0 * s, 0.0, 0.0), "Chest": (-5.0, 8.0 * s, 0.0), "Head": (-20.0, 10.0 * s, 0.0),
        "Shoulder_R": (0.0, 0.0, 20.0), "Shoulder_L": (0.0, 0.0, -20.0),
        "UpperArm_R": (-30.0 * s, 0.0, 130.0 + 25.0 * s), "UpperArm_L": (30.0 * s, 0.0, -130.0 + 25.0 * s),
        "LowerArm_R": (-30.0 - 20.0 * s, 0.0, 0.0), "LowerArm_L": (-30.0 + 20.0 * s, 0.0, 0.0),
        "UpperLeg_R": (-30.0 + 25.0 * s, 0.0, 30.0), "UpperLeg_L": (-30.0 - 25.0 * s, 0.0, -30.0),
        "LowerLeg_R": (40.0 + 20.0 * s, 0.0, 0.0), "LowerLeg_L": (40.0 - 20.0 * s, 0.0, 0.0),
        "Foot_R": (20.0, 0.0, 0.0), "Foot_L": (20.0, 0.0, 0.0),
        "_root": (0.0, 0.0, 0.0),
    }


def down_pose(p):
    """Lying dizzy: limp limbs, the head rolling; the body axis stays along +y."""
    s, c = S(p), C(p)
    return {
        "Spine": (0.0, 0.0, 3.0 * s), "Chest": (0.0, 0.0, 3.0 * s), "Neck": (8.0 * c, 0.0, 15.0 * s),
        "Head": (6.0 * s, 0.0, 10.0 * c),
        "Shoulder_R": (0.0, 0.0, 0.0), "Shoulder_L": (0.0, 0.0, 0.0),
        "UpperArm_R": (0.0, 0.0, 60.0 + 8.0 * s), "UpperArm_L": (0.0, 0.0, -60.0 + 8.0 * c),
        "LowerArm_R": (-15.0 - 8.0 * c, 0.0, 0.0), "LowerArm_L": (-15.0 - 8.0 * s, 0.0, 0.0),
        "Hand_R": (0.0, 0.0, 10.0 * s), "Hand_L": (0.0, 0.0, -10.0 * c),
        "UpperLeg_R": (0.0, 0.0, 18.0 + 3.0 * c), "UpperLeg_L": (0.0, 0.0, -18.0 + 3.0 * s),
        "LowerLeg_R": (6.0, 0.0, 0.0), "LowerLeg_L": (6.0, 0.0, 0.0),
        "Foot_R": (20.0, 0.0, 0.0), "Foot_L": (20.0, 0.0, 0.0),
        "_root": (0.0, 0.0, 0.0),
    }


def _loop(fn, n):
    return [(i / n, fn(i / n)) for i in range(n)] + [(1.0, fn(0.0))]


# Looping motions: pose function of the phase and the number of keys per loop.
LOOPS = {"Walk": (walk_pose, 16), "Dash": (dash_pose, 14), "Stand": (stand_pose, 16),
         "CarryStand": (carry_stand_pose, 8), "CarryWalk": (carry_walk_pose, 16), "Blow": (blow_pose, 12),
         "Down": (down_pose, 12)}


def motion_keys(name, side):
    """[(time in seconds, pose)] for one motion."""
    if name in LOOPS:
        fn, n = LOOPS[name]
        return [(t * PERIODS[name], p) for t, p in _loop(fn, n)]
    if name == "PickUp":
        return pickup_poses()
    if name == "Throw":
        return throw_poses(side)
    return attack_poses()


# ---------------------------------------------------------------- the model
def body_blocks(side):
    """(bone, lo, hi, material key) in bone-local coordinates."""
    return [
        ("Hips", (-0.42, -0.2, -0.27), (0.42, 0.18, 0.27), "pants"),
        ("Spine", (-0.4, 0.0, -0.26), (0.4, 0.52, 0.26), "shirt"),
        ("Chest", (-0.46, 0.0, -0.3), (0.46, 0.64, 0.3), "shirt"),
        ("Chest", (-0.2, 0.18, 0.3), (0.2, 0.5, 0.34), "badge"),
        ("Neck", (-0.12, -0.02, -0.12), (0.12, 0.12, 0.12), "skin"),
        ("Head", (-0.38, 0.0, -0.34), (0.38, 0.62, 0.34), "head"),
        ("Head", (-0.41, 0.48, -0.37), (0.41, 0.72, 0.3), "cap"),
        ("Head", (-0.3, 0.48, 0.3), (0.3, 0.56, 0.56), "cap"),
        ("UpperArm_R", (-0.14, -0.82, -0.14), (0.14, 0.1, 0.14), "shirt"),
        ("LowerArm_R", (-0.12, -0.8, -0.12), (0.12, 0.02, 0.12), "skin"),
        ("Hand_R", (-0.15, -0.32, -0.13), (0.15, 0.02, 0.13), "glove"),
        ("UpperArm_L", (-0.14, -0.82, -0.14), (0.14, 0.1, 0.14), "shirt"),
        ("LowerArm_L", (-0.12, -0.8, -0.12), (0.12, 0.02, 0.12), "skin"),
        ("Hand_L", (-0.15, -0.32, -0.13), (0.15, 0.02, 0.13), "glove"),
        ("UpperLeg_R", (-0.18, -0.6, -0.18), (0.18, 0.06, 0.18), "pants"),
        ("LowerLeg_R", (-0.16, -0.52, -0.16), (0.16, 0.02, 0.16), "pants"),
        ("Foot_R", (-0.18, -0.1, -0.2), (0.18, 0.14, 0.36), "shoe"),
        ("UpperLeg_L", (-0.18, -0.6, -0.18), (0.18, 0.06, 0.18), "pants"),
        ("LowerLeg_L", (-0.16, -0.52, -0.16), (0.16, 0.02, 0.16), "pants"),
        ("Foot_L", (-0.18, -0.1, -0.2), (0.18, 0.14, 0.36), "shoe"),
    ]


def colours(side):
    """Materials of a side's figure. The skinned loader keeps each material's ambient as the
    file gives it (none), so a share of each colour is emissive: the figures never go black
    on the side turned away from the light."""
    team = (0.18, 0.42, 1.0) if side == 0 else (1.0, 0.22, 0.18)
    dark = (0.1, 0.2, 0.55) if side == 0 else (0.55, 0.1, 0.1)
    mats = {
        "shirt": Material(team + (1.0,), power=12.0, specular=(0.25, 0.25, 0.25)),
        "pants": Material(dark + (1.0,), power=8.0, specular=(0.1, 0.1, 0.1)),
        "badge": Material((1.0, 0.95, 0.3, 1.0), power=30.0, specular=(0.5, 0.5, 0.5), emissive=(0.25, 0.2, 0.0)),
        "skin": Material((1.0, 0.8, 0.62, 1.0), power=6.0, specular=(0.1, 0.1, 0.1)),
        "head": Material((1.0, 1.0, 1.0, 1.0), power=6.0, specular=(0.1, 0.1, 0.1),
                         texture="Data/Texture/tx_face%d.bmp" % side),
        "cap": Material(team + (1.0,), power=20.0, specular=(0.4, 0.4, 0.4)),
        "glove": Material((0.96, 0.96, 0.96, 1.0), power=20.0, specular=(0.3, 0.3, 0.3)),
        "shoe": Material((0.3, 0.2, 0.15, 1.0), power=10.0, specular=(0.2, 0.2, 0.2)),
    }
    for m in mats.values():
        m.emissive = tuple(max(e, 0.3 * d) for e, d in zip(m.emissive, m.diffuse[:3]))
    return mats


def bind_pose():
    return stand_pose(0.0)


def build_skin(side):
    bind = world_matrices(bind_pose())
    mats = colours(side)
    m = Mesh("Body")
    mat_index = {}
    weights = {}
    for bone, lo, hi, key in body_blocks(side):
        if key not in mat_index:
            mat_index[key] = m.material(mats[key])
        mi = mat_index[key]
        first = len(m.pos)
        cx, cy, cz = ((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2)
        for f in box_faces(lo, hi):
            fc = tuple(sum(p[i] for p in f) / 4 for i in range(3))
            outward = (fc[0] - cx, fc[1] - cy, fc[2] - cz)
            uvs = None
            if key == "head":
                # the face picture covers the front; the other sides use its plain skin border
                if outward[2] > 0.3 * (hi[2] - lo[2]) and abs(outward[0]) < 1e-9 and abs(outward[1]) < 1e-9:
                    uvs = [((p[0] - lo[0]) / (hi[0] - lo[0]), 1.0 - (p[1] - lo[1]) / (hi[1] - lo[1])) for p in f]
                else:
                    uvs = [(0.02, 0.02)] * 4
            m.poly(f, mi, outward=outward, uvs=uvs)
        # to model space in the bind pose
        for i in range(first, len(m.pos)):
            m.pos[i] = xmath.transform(m.pos[i], bind[bone])
            n = xmath.rotate_vec(m.nrm[i], bind[bone])
            m.nrm[i] = n
        weights.setdefault(bone, []).extend(range(first, len(m.pos)))
    return m, weights, bind


def _mat_text(mt):
    return ",".join(f6(v) for v in mt) + ";;"


def write_model(side):
    m, weights, bind = build_skin(side)
    bind_pose_ = bind_pose()
    hands = HAND_NAMES[side]
    bones_with_skin = [b for b in BONES if b in weights]
    skin = []
    skin.append(" XSkinMeshHeader {\n  1;\n  1;\n  %d;\n }\n" % len(bones_with_skin))
    for b in bones_with_skin:
        idx = weights[b]
        off = xmath.inverse_rigid(bind[b])
        skin.append(' SkinWeights {\n  "%s";\n  %d;\n' % (b, len(idx)))
        skin.append(",\n".join("  %d" % i for i in idx) + ";\n")
        skin.append(",\n".join("  1.000000" for _ in idx) + ";\n")
        skin.append("  " + _mat_text(off) + "\n }\n")
    o = [HEADER, "\nAnimTicksPerSecond {\n %d;\n}\n\n" % TICKS]
    o.append("Frame Character%d {\n FrameTransformMatrix {\n  %s\n }\n" % (side, _mat_text(xmath.identity())))
    o.append(" Frame BodyMesh {\n  FrameTransformMatrix {\n   %s\n  }\n" % _mat_text(xmath.identity()))
    o.append(mesh_body(m, extra="".join(skin)))
    o.append(" }\n")

    def frame(name, depth):
        pad = " " * depth
        s = "%sFrame %s {\n%s FrameTransformMatrix {\n%s  %s\n%s }\n" % (
            pad, name, pad, pad, _mat_text(local_matrix(name, bind_pose_)), pad)
        for c in CHILDREN.get(name, []):
            s += frame(c, depth + 1)
        if name in ("Hand_R", "Hand_L"):
            hn = hands[0] if name == "Hand_R" else hands[1]
            s += "%s Frame %s {\n%s  FrameTransformMatrix {\n%s   %s\n%s  }\n%s }\n" % (
                pad, hn, pad, pad, _mat_text(xmath.translation(*PALM)), pad, pad)
        s += "%s}\n" % pad
        return s
    o.append(frame("Hips", 1))
    o.append("}\n\n")
    order = set_order(side)
    # The loader numbers animation sets from the last one in the file: set 0 is written last.
    for number in range(len(order) - 1, -1, -1):
        name = order[number]
        keys = motion_keys(name, side)
        period = PERIODS[name]
        assert abs(keys[-1][0] - period) < 1e-9 and keys[0][0] == 0.0, name
        o.append("AnimationSet Motion%d_%s {\n" % (number, name))
        for b in BONES:
            o.append(" Animation {\n  { %s }\n" % b)
            rot = []
            for t, pose in keys:
                rx, ry, rz = pose.get(b, (0.0, 0.0, 0.0))
                q = xmath.quat_from_matrix(xmath.yaw_pitch_roll_deg(rx, ry, rz))
                rot.append("   %d;4;%s,%s,%s,%s;;" % (round(t * TICKS), f6(q[0]), f6(q[1]), f6(q[2]), f6(q[3])))
            o.append("  AnimationKey {\n   0;\n   %d;\n%s;\n  }\n" % (len(rot), ",\n".join(rot)))
            o.append("  AnimationKey {\n   1;\n   2;\n   0;3;1.000000,1.000000,1.000000;;,\n"
                     "   %d;3;1.000000,1.000000,1.000000;;;\n  }\n" % round(period * TICKS))
            if b == "Hips":
                pos = []
                for t, pose in keys:
                    mt = local_matrix(b, pose)
                    pos.append("   %d;3;%s,%s,%s;;" % (round(t * TICKS), f6(mt[12]), f6(mt[13]), f6(mt[14])))
                o.append("  AnimationKey {\n   2;\n   %d;\n%s;\n  }\n" % (len(pos), ",\n".join(pos)))
            else:
                ox, oy, oz = OFFSET[b]
                v = "%s,%s,%s" % (f6(ox), f6(oy), f6(oz))
                o.append("  AnimationKey {\n   2;\n   2;\n   0;3;%s;;,\n   %d;3;%s;;;\n  }\n" % (v, round(period * TICKS), v))
            o.append(" }\n")
        o.append("}\n\n")
    return "".join(o).encode("utf-8")


def all_models():
    return [("Xfile/Chara0Skin0.003_070222.x", 0, "side 0 character (blue)"),
            ("Xfile/Chara1Skin0.003_070222.x", 1, "side 1 character (red)")]
