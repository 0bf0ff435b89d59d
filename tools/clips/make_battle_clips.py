#!/usr/bin/env python3
"""Writes the fighters' animation clips: assets/anim/battle_heroine.json and battle_rival.json.

Each clip is written as a few key poses; every pose starts from the one before it, and every clip
starts from the rest pose, so that each clip sets every part of the rig and no motion leaks a
stray rotation into the next. Between two key poses a clip may be eased (extra keys are added,
since the engine blends keys linearly). Clip lengths are the duel's timing (how long a wind-up
leaves to guard, how long a turn waits): change them only together with the duel's tuning.

Run it from anywhere: python3 tools/clips/make_battle_clips.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ANIM = os.path.join(ROOT, "assets", "anim")

# ---------------------------------------------------------------- easing and clip building


def ease_out(u):
    return 1 - (1 - u) ** 3


def ease_in(u):
    return u ** 3


def ease_in_out(u):
    return 3 * u * u - 2 * u * u * u


def overshoot(u):
    # Passes the target by about 10 % and settles (a back-out curve).
    s = 1.70158
    u -= 1
    return u * u * ((s + 1) * u + s) + 1


EASES = {"linear": lambda u: u, "out": ease_out, "in": ease_in, "inout": ease_in_out, "back": overshoot}


class Clip:
    """Key poses over time for one rig."""

    def __init__(self, rig, name, length, loop=False):
        self.rig, self.name, self.length, self.loop = rig, name, length, loop
        self.keys = [(0.0, dict(rig.rest), "linear")]
        self.sprites = {}  # path -> [(t, name)]
        self.actives = {}  # path -> [(t, 0/1)]
        self.events = []

    def pose(self, t, ease="linear", **values):
        """A key pose at time t: the previous pose with these values changed."""
        pose = dict(self.keys[-1][1])
        for k, v in values.items():
            prop = self.rig.alias[k]
            pose[prop] = v
        if t == 0:
            self.keys[0] = (0.0, pose, "linear")
        else:
            self.keys.append((t, pose, ease))
        return self

    def hold(self, t):
        """Keeps the last pose until t."""
        return self.pose(t)

    def sprite(self, path, t, name):
        self.sprites.setdefault(path, []).append((t, name))
        return self

    def face(self, t, eyes=None, mouth=None):
        if eyes:
            self.sprite(self.rig.eyes, t, self.rig.sprite_prefix + "eyes_" + eyes)
        if mouth:
            self.sprite(self.rig.mouth, t, self.rig.sprite_prefix + "mouth_" + mouth)
        return self

    def active(self, path, t, on):
        self.actives.setdefault(path, []).append((t, 1 if on else 0))
        return self

    def event(self, t, function, argument):
        self.events.append({"time": round(t, 4), "function": function, "argument": str(argument)})
        return self

    def to_json(self):
        # Expand eased segments into linear keys.
        times, poses = [self.keys[0][0]], [self.keys[0][1]]
        for (t0, p0, _), (t1, p1, ease) in zip(self.keys, self.keys[1:]):
            f = EASES[ease]
            steps = 1 if ease == "linear" else 4
            for s in range(1, steps + 1):
                u = s / steps
                w = f(u)
                times.append(t0 + (t1 - t0) * u)
                poses.append({k: p0[k] + (p1[k] - p0[k]) * w for k in p0})
        if times[-1] < self.length - 1e-6:
            times.append(self.length)
            poses.append(poses[-1])
        tracks = []
        for prop in self.rig.props:
            path, p = prop
            keys = [[round(t, 4), round(pose[prop], 3)] for t, pose in zip(times, poses)]
            # Drop keys that repeat both neighbours (the blend through them is the same).
            slim = [keys[0]] + [k for i, k in enumerate(keys[1:-1], 1)
                                if not (keys[i - 1][1] == k[1] == keys[i + 1][1])] + ([keys[-1]] if len(keys) > 1 else [])
            tracks.append({"path": path, "property": p, "keys": slim})
        for path in self.rig.sprite_paths:
            keys = self.sprites.get(path) or [(0, self.rig.sprite_rest[path])]
            if keys[0][0] > 0:
                keys = [(0, self.rig.sprite_rest[path])] + keys
            tracks.append({"path": path, "property": "sprite", "keys": [[round(t, 4), n] for t, n in keys]})
        for path, keys in self.actives.items():
            tracks.append({"path": path, "property": "active", "keys": [[round(t, 4), v] for t, v in keys]})
        clip = {"name": self.name, "length": self.length, "loop": self.loop, "tracks": tracks}
        if self.events:
            clip["events"] = sorted(self.events, key=lambda e: e["time"])
        return clip


class Rig:
    def __init__(self, rest, alias, sprite_rest, eyes=None, mouth=None, prefix=""):
        self.rest = rest
        self.props = list(rest.keys())
        self.alias = alias
        self.sprite_rest = sprite_rest
        self.sprite_paths = list(sprite_rest.keys())
        self.eyes, self.mouth, self.sprite_prefix = eyes, mouth, prefix


def write(path, clips, controller):
    doc = {"clips": [c.to_json() for c in clips],
           "controllers": [{"name": controller, "layers": [{"name": "Base", "default": clips[1].name,
                                                             "states": [{"name": c.name, "clip": c.name} for c in clips]}]}]}
    with open(path, "w") as f:
        f.write("{\n  \"clips\": [\n")
        f.write(",\n".join("    " + json.dumps(c, ensure_ascii=False) for c in doc["clips"]))
        f.write("\n  ],\n  \"controllers\": [\n    " + json.dumps(doc["controllers"][0]) + "\n  ]\n}\n")


# ---------------------------------------------------------------- the rival

# The rival's animated object "Anime" stands at (400, 240) inside the rival, whose root the
# duel places at (-400, -240): the head's centre is the world origin. Arms hang from the
# shoulders; an arm's rotation turns the hand (0 = down, positive = counter-clockwise).
RIVAL_REST = {
    ("", "position.x"): 400, ("", "position.y"): 240, ("", "rotation.z"): 0, ("", "scale.x"): 1, ("", "scale.y"): 1,
    ("Body", "position.y"): -420, ("Body", "rotation.z"): 0, ("Body", "scale.x"): 1, ("Body", "scale.y"): 1,
    ("Neck", "position.y"): -190,
    ("Head", "position.x"): 0, ("Head", "position.y"): 0, ("Head", "rotation.z"): 0,
    ("Head", "scale.x"): 1, ("Head", "scale.y"): 1,
    ("ArmR", "rotation.z"): -8, ("ArmR", "scale.x"): 1, ("ArmR", "scale.y"): 1,
    ("ArmL", "rotation.z"): 8, ("ArmL", "scale.x"): 1, ("ArmL", "scale.y"): 1,
    ("Head/face2_p/Extra", "rotation.z"): 0, ("Head/face3_p/Extra", "rotation.z"): 0,
    ("Head/face4_p/Extra", "rotation.z"): 0,
}
RIVAL_ALIAS = {
    "x": ("", "position.x"), "y": ("", "position.y"), "rot": ("", "rotation.z"), "sx": ("", "scale.x"), "sy": ("", "scale.y"),
    "body_y": ("Body", "position.y"), "body_rot": ("Body", "rotation.z"), "body_sx": ("Body", "scale.x"),
    "body_sy": ("Body", "scale.y"), "neck_y": ("Neck", "position.y"),
    "head_x": ("Head", "position.x"), "head_y": ("Head", "position.y"), "head_rot": ("Head", "rotation.z"),
    "head_sx": ("Head", "scale.x"), "head_sy": ("Head", "scale.y"),
    "armr": ("ArmR", "rotation.z"), "armr_sx": ("ArmR", "scale.x"), "armr_sy": ("ArmR", "scale.y"),
    "arml": ("ArmL", "rotation.z"), "arml_sx": ("ArmL", "scale.x"), "arml_sy": ("ArmL", "scale.y"),
}
STAR_PATHS = ["Head/face2_p/Extra", "Head/face3_p/Extra", "Head/face4_p/Extra"]
RIVAL_SPRITES = {"Head/Eyes": "battle/rival_eyes_normal", "Head/Mouth": "battle/rival_mouth_normal"}
for p in STAR_PATHS:
    RIVAL_SPRITES[p] = "battle/face_stun0"
RIG_R = Rig(RIVAL_REST, RIVAL_ALIAS, RIVAL_SPRITES, "Head/Eyes", "Head/Mouth", "battle/rival_")
STUN_FACES = ["Head/face2_p", "Head/face3_p", "Head/face4_p", "Head/face4_c"]


def rival(name, length, loop=False, clear_stun=True):
    c = Clip(RIG_R, name, length, loop)
    if clear_stun:
        # Stun and capture faces stay where the battle left them unless a calm motion clears them.
        for p in STUN_FACES:
            c.active(p, 0, False)
    return c


def spin_stars(c, until, step=0.08):
    """The stun stars go round: the three drawn turns of their ring, shown in order."""
    t, k = 0.0, 0
    while t < until - 1e-6:
        for p in STAR_PATHS:
            c.sprite(p, t, "battle/face_stun%d" % (k % 3))
        t += step
        k += 1


def blink(c, at, eyes="normal"):
    c.face(at, eyes="closed").face(at + 0.1, eyes=eyes)


def rival_clips():
    clips = []
    # Entrance: slides in from the right, lands with a squash, settles with a smug look.
    c = rival("R_Start", 1.0).face(0, "smug", "smile")
    c.pose(0, x=1160, rot=-8, armr=-30, arml=40)
    c.pose(0.55, "out", x=380, rot=3)
    c.pose(0.66, "out", x=405, sy=0.93, sx=1.05, rot=0, armr=-8, arml=8)
    c.pose(0.82, "back", x=400, sy=1, sx=1)
    clips.append(c)

    # Waiting at four damage levels: breathing, blinking; each level droops and sways more.
    waits = [("R_Wait0", 1.5, "normal", "normal", 0, 0, 6), ("R_Wait1", 1.5, "angry", "normal", 4, 6, 7),
             ("R_Wait2", 1.3, "sad", "wobble", 8, 14, 8), ("R_Wait3", 1.1, "hurt", "wail", 12, 24, 10)]
    for name, length, eyes, mouth, tilt, sway, breath in waits:
        c = rival(name, length, loop=True).face(0, eyes, mouth)
        h = length / 2
        c.pose(0, head_rot=-tilt, x=400 - sway / 2, body_y=-420, armr=-8 - tilt / 2, arml=8 + tilt / 2)
        c.pose(h, "inout", head_rot=tilt * 0.6, x=400 + sway / 2, body_y=-420 + breath, head_y=breath * 0.6,
               armr=-4, arml=4)
        c.pose(length, "inout", head_rot=-tilt, x=400 - sway / 2, body_y=-420, head_y=0, armr=-8 - tilt / 2,
               arml=8 + tilt / 2)
        if eyes in ("normal", "angry", "sad"):
            blink(c, length * 0.82, eyes)
        clips.append(c)

    # Ready to strike in the rival's turn: fists up, bouncing on the balls of the feet.
    c = rival("R_PreSet", 1.0, loop=True).face(0, "angry", "grit")
    c.pose(0, armr=-150, arml=150, armr_sy=0.55, arml_sy=0.55, y=240, sy=1)
    c.pose(0.25, "out", y=256, sy=1.02)
    c.pose(0.5, "in", y=240, sy=0.97)
    c.pose(0.75, "out", y=256, sy=1.02)
    c.pose(1.0, "in", y=240, sy=1)
    clips.append(c)

    c = rival("R_SetEnd", 0.5).face(0, "normal", "normal")
    c.pose(0, armr=-140, arml=140, armr_sy=0.6, arml_sy=0.6)
    c.pose(0.35, "back", armr=-8, arml=8, armr_sy=1, arml_sy=1)
    clips.append(c)

    # Wind-ups: one arm drawn far back and up, the body leaning away; a shiver at the top.
    for k, (arm, sign) in enumerate([("armr", -1), ("arml", 1)]):
        c = rival("R_Set%d" % k, 0.9).face(0, "angry", "grit")
        c.pose(0.35, "out", **{arm: sign * 160, arm + "_sy": 1.05, "body_rot": sign * -5, "head_rot": sign * -6,
                               "x": 400 + sign * 30, "sx": 0.97, "sy": 1.03})
        c.pose(0.55, **{arm: sign * 166})
        c.pose(0.7, **{arm: sign * 158})
        c.pose(0.9, **{arm: sign * 166})
        clips.append(c)
        # The strike lands in its first frames: the hand comes out at the heroine, stretched
        # and huge, then the rival recovers.
        c = rival("R_Attack%d" % k, 1.0).face(0, "angry", "open").event(0, "SetSE", 6)
        c.pose(0, **{arm: sign * 166, "body_rot": sign * -5, "x": 400 + sign * 30})
        if k == 0:
            c.pose(0.07, "in", armr=-300, armr_sy=1.75, armr_sx=1.35, body_rot=8, head_rot=6, x=430, sx=1.06, sy=0.96)
        else:
            c.pose(0.07, "in", arml=10, arml_sy=1.45, arml_sx=1.35, body_rot=-6, head_rot=-4, x=420, sx=1.06, sy=0.96)
        c.hold(0.3)
        c.face(0.3, "smug", "smile")
        c.pose(0.75, "back", armr=-8, arml=8, armr_sy=1, armr_sx=1, arml_sy=1, arml_sx=1, body_rot=0, head_rot=0,
               x=400, sx=1, sy=1)
        clips.append(c)

    c = rival("R_AttackEnd", 0.5).face(0, "smug", "smile")
    c.pose(0, armr=-40, arml=40)
    c.pose(0.4, "back", armr=-8, arml=8)
    clips.append(c)

    # The critical wind-up: both arms high, a deep crouch and a trembling build-up.
    c = rival("R_SetC", 1.2).face(0, "angry", "grit")
    c.pose(0.3, "out", armr=-170, arml=170, armr_sy=1.08, arml_sy=1.08, y=220, sy=0.92, sx=1.05)
    for i in range(8):
        c.pose(0.3 + 0.1 * (i + 1), x=400 + (10 if i % 2 == 0 else -10), head_rot=2 if i % 2 == 0 else -2)
    clips.append(c)
    c = rival("R_Critical", 1.0).face(0, "angry", "wail").event(0, "SetSE", 6)
    c.event(0.06, "ScreenShake", 34).event(0.06, "HitStop", 5)
    c.pose(0, armr=-170, arml=170, y=220, sy=0.92, sx=1.05)
    c.pose(0.06, "in", armr=-300, arml=40, armr_sy=1.9, arml_sy=1.5, armr_sx=1.4, arml_sx=1.4, y=250, sy=1.08, sx=0.96)
    c.hold(0.35)
    c.face(0.35, "smug", "laugh")
    c.pose(0.85, "back", armr=-8, arml=8, armr_sy=1, arml_sy=1, armr_sx=1, arml_sx=1, y=240, sy=1, sx=1)
    clips.append(c)

    # The double attack: arms crossed up, then one strike with each hand.
    c = rival("R_Set2", 1.0).face(0, "angry", "grit")
    c.pose(0.4, "out", armr=-200, arml=200, armr_sy=0.8, arml_sy=0.8, sy=1.04)
    c.pose(0.7, armr=-206, arml=206)
    c.pose(1.0, armr=-200, arml=200)
    clips.append(c)
    for k, (arm, end, sy) in enumerate([("armr", -300, 1.7), ("arml", 10, 1.45)]):
        c = rival("R_Double%d" % (k + 1), 0.8).face(0, "angry", "open").event(0, "SetSE", 6)
        c.pose(0, armr=-200, arml=200, armr_sy=0.8, arml_sy=0.8)
        c.pose(0.07, "in", **{arm: end, arm + "_sy": sy, arm + "_sx": 1.35, "sx": 1.05, "sy": 0.96})
        c.hold(0.25)
        c.pose(0.6, "back", armr=-8, arml=8, armr_sy=1, arml_sy=1, armr_sx=1, arml_sx=1, sx=1, sy=1)
        clips.append(c)

    # The feint: a wind-up that stops short, with a wink and a tongue-out grin.
    c = rival("R_Fake", 1.0).face(0, "angry", "grit")
    c.pose(0.3, "out", armr=-150, body_rot=5, x=370)
    c.pose(0.45, "in", armr=-200, armr_sy=1.2)
    c.face(0.45, "smug", "laugh")
    c.pose(0.6, "back", armr=-8, armr_sy=1, body_rot=0, x=400, head_rot=8)
    c.pose(0.8, head_rot=-4)
    c.pose(1.0, "inout", head_rot=0)
    clips.append(c)

    # A clean hit: the face holds while the heroine's hand arrives (hit-stop), then the head
    # snaps away from the slap, squashed, and springs back.
    for name, length, shove, turn, squash, eyes, mouth, extra in [
            ("R_Damage", 0.6, 40, 16, 0.12, "hurt", "wobble", [("SetPerticle", 0), ("HitStop", 4)]),
            ("R_DamageC", 0.8, 80, 30, 0.22, "dizzy", "wail",
             [("SetPerticle", 1), ("HitStop", 6), ("ScreenShake", 26)])]:
        c = rival(name, length).face(0, "surprised", "open")
        for f, a in extra:
            c.event(0.06, f, a)
        c.hold(0.06)
        c.face(0.07, eyes, mouth)
        c.pose(0.1, "out", head_x=-shove, head_rot=turn, head_sx=1 + squash, head_sy=1 - squash, x=400 - shove / 2,
               rot=turn / 10, body_rot=-turn / 6, armr=-30, arml=30)
        c.pose(0.22, "out", head_sx=1 - squash / 3, head_sy=1 + squash / 3)
        c.pose(length * 0.85, "back", head_x=0, head_rot=0, head_sx=1, head_sy=1, x=400, rot=0, body_rot=0, armr=-8, arml=8)
        clips.append(c)

    # The rival ducks the slap and blocks with her forearm: smug.
    c = rival("R_Guard", 0.6).face(0, "smug", "grit")
    c.pose(0.08, "out", arml=205, arml_sy=0.8, head_x=-50, head_rot=10, x=370, y=225, sy=0.96)
    c.face(0.25, "smug", "laugh")
    c.hold(0.35)
    c.pose(0.58, "inout", arml=8, arml_sy=1, head_x=0, head_rot=0, x=400, y=240, sy=1)
    clips.append(c)

    # Her strike was blocked: she stumbles past, arms wheeling, and catches herself.
    c = rival("R_Miss", 1.2).face(0, "surprised", "open")
    c.pose(0.15, "out", x=470, rot=-12, armr=-120, arml=60, head_rot=-10)
    c.pose(0.35, x=480, rot=-14, armr=-60, arml=120)
    c.pose(0.55, x=470, rot=-10, armr=-130, arml=50)
    c.face(0.7, "angry", "grit")
    c.pose(1.0, "back", x=400, rot=0, armr=-8, arml=8, head_rot=0)
    clips.append(c)

    # Stunned: she sways on her feet, stars wheeling round her head.
    c = rival("R_Piyo", 2.0, loop=True, clear_stun=False).face(0, "dizzy", "wobble")
    c.event(0, "SetSE", 5).event(0, "SetPerticle", 2)
    c.pose(0, x=385, rot=-4, head_rot=-10, armr=-20, arml=20)
    c.pose(0.5, "inout", x=400, rot=0, head_rot=0, y=232)
    c.pose(1.0, "inout", x=415, rot=4, head_rot=10, y=240)
    c.pose(1.5, "inout", x=400, rot=0, head_rot=0, y=232)
    c.pose(2.0, "inout", x=385, rot=-4, head_rot=-10, y=240)
    spin_stars(c, 2.0)
    clips.append(c)

    # Caught by the collar: a jolt towards the heroine.
    c = rival("R_Capture", 0.5, clear_stun=False).face(0, "surprised", "open")
    c.pose(0.08, "out", y=220, sx=1.06, sy=1.06, armr=-40, arml=40)
    c.pose(0.3, "back", y=230, sx=1.03, sy=1.03)
    spin_stars(c, 0.5)
    clips.append(c)

    # The rush: the head snaps left or right with each slap, squashed on impact.
    for k, (eyes, mouth) in enumerate([("hurt", "wail"), ("dizzy", "open"), ("hurt", "wobble")]):
        for side, sign in (("L", -1), ("R", 1)):
            c = rival("R_Rush%s%d" % (side, k), 0.2, clear_stun=False).face(0, eyes, mouth)
            c.event(0.04, "SetPerticle", 0).event(0.04, "HitStop", 2)
            c.pose(0, head_x=-sign * 20, head_rot=sign * 10)
            c.pose(0.05, "out", head_x=sign * (40 + 10 * k), head_rot=-sign * (18 + 4 * k), head_sx=1.14, head_sy=0.88,
                   x=400 + sign * 14, rot=-sign * 3)
            c.pose(0.2, "out", head_x=sign * 24, head_rot=-sign * 10, head_sx=1, head_sy=1, x=400 + sign * 6, rot=0)
            spin_stars(c, 0.2, 0.05)
            clips.append(c)

    # After the rush: reeling, her head lolling round.
    c = rival("R_RushEnd", 1.0, clear_stun=False).face(0, "dizzy", "wail")
    for i, (hx, hr) in enumerate([(-30, 20), (30, -20), (-20, 14), (20, -14), (0, 0)]):
        c.pose(0.2 * (i + 1), "inout", head_x=hx, head_rot=hr, rot=-hr / 5)
    clips.append(c)

    # She wins: a bouncing victory laugh, hand raised to her mouth.
    c = rival("R_Win", 1.6).face(0, "happy", "laugh")
    c.pose(0.2, "out", armr=-200, armr_sy=0.55, head_rot=-8, y=262, sy=1.04)
    for i in range(4):
        c.pose(0.2 + 0.3 * (i + 1), "inout", y=240 if i % 2 == 0 else 262, head_rot=8 if i % 2 == 0 else -8,
               sy=0.98 if i % 2 == 0 else 1.03)
    clips.append(c)

    # She loses: knocked backwards, sinking out of the ring.
    c = rival("R_Dead", 1.6).face(0, "dizzy", "wail").event(0.2, "SetPerticle", 3)
    c.pose(0.2, "out", head_rot=24, head_x=-40, rot=8, armr=-60, arml=70)
    c.pose(0.9, "in", y=120, rot=16, sx=0.96, sy=0.96)
    c.pose(1.6, "out", y=-380, rot=24, sx=0.9, sy=0.9)
    clips.append(c)

    # The finishing blow: sent spinning up and away into the sky, with a final twinkle.
    c = rival("R_TodomeLose", 2.0).face(0, "dizzy", "wail")
    c.event(0, "SetPerticle", 3).event(0, "SetPerticle", 1).event(0, "ScreenShake", 40).event(0, "HitStop", 6)
    c.pose(0.05, "out", head_x=-60, head_rot=30, head_sx=1.25, head_sy=0.8, sx=1.1, sy=0.9)
    c.pose(0.2, head_sx=1, head_sy=1)
    c.pose(1.4, "in", x=-200, y=1500, rot=720, sx=0.3, sy=0.3, armr=-120, arml=120)
    c.pose(2.0, x=-260, y=1700, rot=900, sx=0.1, sy=0.1)
    clips.append(c)
    return clips


# ---------------------------------------------------------------- the heroine

# The heroine is seen from behind at the lower right. Her animated object "Body" is her
# root; her parts sit at fixed places within it. Her right arm (ArmR) slaps, her left guards.
HEROINE_REST = {
    ("", "position.x"): 0, ("", "position.y"): 0, ("", "rotation.z"): 0, ("", "scale.x"): 1, ("", "scale.y"): 1,
    ("Torso", "position.y"): -800, ("Torso", "rotation.z"): 0,
    ("Head", "position.x"): 245, ("Head", "position.y"): -560, ("Head", "rotation.z"): 0,
    ("ArmR", "position.x"): 400, ("ArmR", "position.y"): -680, ("ArmR", "rotation.z"): 10,
    ("ArmR", "scale.x"): 1, ("ArmR", "scale.y"): 1,
    ("ArmL", "position.x"): 100, ("ArmL", "position.y"): -680, ("ArmL", "rotation.z"): -10,
    ("ArmL", "scale.x"): 1, ("ArmL", "scale.y"): 1,
}
HEROINE_ALIAS = {
    "x": ("", "position.x"), "y": ("", "position.y"), "rot": ("", "rotation.z"), "sx": ("", "scale.x"), "sy": ("", "scale.y"),
    "torso_y": ("Torso", "position.y"), "torso_rot": ("Torso", "rotation.z"),
    "head_x": ("Head", "position.x"), "head_y": ("Head", "position.y"), "head_rot": ("Head", "rotation.z"),
    "armr_x": ("ArmR", "position.x"), "armr_y": ("ArmR", "position.y"), "armr": ("ArmR", "rotation.z"),
    "armr_sx": ("ArmR", "scale.x"), "armr_sy": ("ArmR", "scale.y"),
    "arml_x": ("ArmL", "position.x"), "arml_y": ("ArmL", "position.y"), "arml": ("ArmL", "rotation.z"),
    "arml_sx": ("ArmL", "scale.x"), "arml_sy": ("ArmL", "scale.y"),
}
RIG_H = Rig(HEROINE_REST, HEROINE_ALIAS, {})

# Her slap lands on the rival's cheek at (80, -20): from the shoulder (leaning in to 340, -620)
# that is up and to the left, 610 units away, and her arm reaches 320 at scale 1.
SLAP = dict(armr=206, armr_sy=1.9, armr_sx=0.85, armr_x=340, armr_y=-620, head_rot=6, x=-20)
COCKED = dict(armr=165, armr_sy=1.0, armr_sx=1.0, armr_x=420, armr_y=-660)
REST_ARMS = dict(armr=10, armr_sy=1, armr_sx=1, armr_x=400, armr_y=-680, arml=-10, arml_sy=1, arml_sx=1,
                 arml_x=100, arml_y=-680)


def heroine(name, length, loop=False):
    return Clip(RIG_H, name, length, loop)


def heroine_clips():
    clips = []
    c = heroine("P_Start", 0.8)
    c.pose(0, y=-420)
    c.pose(0.5, "out", y=20, sy=1.04)
    c.pose(0.8, "back", y=0, sy=1)
    clips.append(c)

    for name, length, droop, slump in [("P_Wait0", 1.2, 0, 0), ("P_Wait1", 1.2, 4, 8), ("P_Wait2", 1.1, 8, 18),
                                       ("P_Wait3", 1.0, 14, 30)]:
        c = heroine(name, length, loop=True)
        c.pose(0, head_rot=-droop, head_y=-560 - slump, torso_y=-800 - slump / 2, y=0)
        c.pose(length / 2, "inout", head_y=-566 - slump, torso_y=-806 - slump / 2, head_rot=-droop * 0.4)
        c.pose(length, "inout", head_y=-560 - slump, torso_y=-800 - slump / 2, head_rot=-droop)
        clips.append(c)

    # Her turn: the slapping hand cocked high, ready, with a small bounce.
    c = heroine("P_Set", 1.0, loop=True)
    c.pose(0, **COCKED)
    c.pose(0.5, "inout", armr=171, y=8)
    c.pose(1.0, "inout", armr=165, y=0)
    clips.append(c)

    # Finger down: she draws back before the swing.
    c = heroine("P_Set2", 0.3)
    c.pose(0, **COCKED)
    c.pose(0.15, "out", armr=120, armr_x=450, armr_y=-640, x=20, sx=0.98, sy=1.02)
    clips.append(c)

    # The slap: a whip of the arm over to the cheek, stretched long on impact; a critical
    # swings wider and lands harder.
    for name, length, extra in [("P_Attack", 0.45, {}), ("P_Critical", 0.6, {"armr_sy": 2.1, "armr": 210})]:
        c = heroine(name, length)
        c.pose(0, armr=120, armr_x=450, armr_y=-640, x=20)
        c.pose(0.07, "in", **dict(SLAP, **extra))
        c.hold(0.07 + (0.16 if name == "P_Critical" else 0.1))
        c.pose(length, "out", **dict(COCKED, head_rot=0, x=0))
        clips.append(c)

    # Hit: her head snaps to the right, her body rocks and the screen gives a short shake; a
    # critical knocks her further.
    for name, length, turn, shove, shake in [("P_Damage", 0.6, -16, 30, 16), ("P_DamageC", 0.8, -28, 60, 30)]:
        c = heroine(name, length).event(0, "ScreenShake", shake)
        c.pose(0.06, "out", head_rot=turn, head_x=245 + shove, x=shove / 2, rot=-3, **REST_ARMS)
        c.pose(0.2, "out", head_rot=turn * 0.7, x=shove / 3)
        c.pose(length, "back", head_rot=0, head_x=245, x=0, rot=0)
        clips.append(c)

    # Guard: both forearms up in front of her face.
    c = heroine("P_Guard", 0.6)
    c.pose(0.08, "out", arml=125, arml_x=130, arml_y=-640, armr=-125, armr_x=370, armr_y=-640, arml_sy=0.8,
           armr_sy=0.8, head_y=-575, sy=0.97)
    c.hold(0.45)
    c.pose(0.6, "inout", **dict(REST_ARMS, head_y=-560, sy=1))
    clips.append(c)

    # Capture: she grabs the stunned rival by the collar.
    c = heroine("P_Capture", 0.5)
    c.pose(0.12, "out", arml=192, arml_sy=1.35, arml_x=140, arml_y=-620, armr=140, head_rot=3, x=-20)
    c.hold(0.5)
    clips.append(c)

    # The rush: forehand (L, from right to left) and backhand (R, back again), three heights.
    for k, (angle, reach) in enumerate([(200, 1.85), (206, 1.95), (212, 2.05)]):
        for side in ("L", "R"):
            c = heroine("P_Rush%s%d" % (side, k), 0.22)
            start, end = (140, angle) if side == "L" else (angle + 8, 150)
            c.pose(0, arml=192, arml_sy=1.35, arml_x=140, arml_y=-620, armr=start, armr_x=360, armr_y=-630,
                   armr_sy=1.2 if side == "R" else 1.0)
            c.pose(0.06, "in", armr=end, armr_sy=reach if side == "L" else 1.6, armr_sx=0.85, x=-12 if side == "L" else 12)
            c.pose(0.22, "out", armr_sy=1.2, armr_sx=1, x=0)
            clips.append(c)

    # The rush is over: she lets go and winds up high for the finishing blow.
    c = heroine("P_RushEnd", 0.6)
    c.pose(0, arml=192, arml_sy=1.35, arml_x=140, arml_y=-620)
    c.pose(0.3, "out", **dict(REST_ARMS, armr=160, armr_sy=1.1, armr_x=440, armr_y=-640, x=16))
    clips.append(c)

    # Victory: she jumps for joy, both arms up.
    for name in ("P_Win", "P_WinRush"):
        c = heroine(name, 1.6).event(0, "SetSE", 3)
        c.pose(0.2, "out", armr=170, arml=-170, armr_sy=0.9, arml_sy=0.9, y=60, sy=1.05, head_rot=4)
        for i in range(4):
            c.pose(0.2 + 0.3 * (i + 1), "inout", y=0 if i % 2 == 0 else 60, sy=0.97 if i % 2 == 0 else 1.04,
                   head_rot=-4 if i % 2 == 0 else 4)
        clips.append(c)

    # Defeat: she crumples and sinks.
    c = heroine("P_Dead", 1.6).event(0, "SetSE", 4)
    c.pose(0.2, "out", head_rot=-30, head_x=290, rot=-6, **REST_ARMS)
    c.pose(1.6, "in", y=-420, rot=-14, head_rot=-40)
    clips.append(c)

    for name, length in [("P_SetC", 0.5), ("P_Piyo", 0.5), ("P_Miss", 0.5), ("P_SetEnd", 0.5), ("P_AttackEnd", 0.5)]:
        c = heroine(name, length)
        if name == "P_Miss":
            c.pose(0.15, "out", **dict(SLAP, x=-40, rot=4))
            c.pose(0.5, "back", **dict(COCKED, x=0, rot=0))
        else:
            c.pose(0, **COCKED)
        clips.append(c)
    return clips


def main():
    r = rival_clips()
    h = heroine_clips()
    write(os.path.join(ANIM, "battle_rival.json"), [r[0]] + r[1:], "BattleRival")
    write(os.path.join(ANIM, "battle_heroine.json"), h, "BattleHeroine")


if __name__ == "__main__":
    main()
