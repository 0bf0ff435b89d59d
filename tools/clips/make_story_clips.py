#!/usr/bin/env python3
"""Writes the story pictures' clips: assets/anim/story.json.

Every picture (scenes/StoryTemplates.cpp) holds a background, up to three people built as rigs
(Heroine, Rival and a Guest), props and small effects. Its animator has a state per cue the
scripts name ("Scene10" ... "Scene60", "Continue1" ... "Continue3", and "StoryIdle" at rest).
Each clip starts from the picture's rest pose and sets every part it could touch, so a cue
never inherits a stray pose from the one before it; the last frame of a clip is the picture
that stays on screen while the text is typed.

Run it from anywhere: python3 tools/clips/make_story_clips.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "assets", "anim", "story.json")

PEOPLE = ["Heroine", "Rival", "Guest"]
PROPS = ["Props/Decree", "Props/Notepad", "Props/Newspaper", "Props/Teacup", "Props/Boxes", "Props/Cream",
         "Props/Cake", "Props/Table", "Fx/Vs", "Fx/Sweat", "Fx/Sparkle", "Fx/Heart", "Fx/Thought"]
MARKS = ["Head/Tears", "Head/Cheek", "Head/Stars"]
SCALE = 0.72
PLACES = {"Heroine": (-270, 170), "Rival": (270, 170), "Guest": (900, 170)}


def ease_out(u):
    return 1 - (1 - u) ** 3


def back(u):
    s = 1.70158
    u -= 1
    return u * u * ((s + 1) * u + s) + 1


class Pose(dict):
    pass


def rest():
    p = {}
    for who in PEOPLE:
        x, y = PLACES[who]
        p.update({(who, "position.x"): x, (who, "position.y"): y, (who, "rotation.z"): 0,
                  (who, "scale.x"): SCALE, (who, "scale.y"): SCALE,
                  (who + "/Head", "rotation.z"): 0, (who + "/Head", "position.y"): 0,
                  (who + "/ArmR", "rotation.z"): -8, (who + "/ArmR", "scale.y"): 1,
                  (who + "/ArmL", "rotation.z"): 8, (who + "/ArmL", "scale.y"): 1})
    for prop in PROPS:
        p.update({(prop, "position.x"): 0, (prop, "position.y"): 0, (prop, "rotation.z"): 0,
                  (prop, "scale.x"): 1, (prop, "scale.y"): 1})
    p[("Bg", "color.r")] = p[("Bg", "color.g")] = p[("Bg", "color.b")] = 1
    return p


ALIAS = {"x": "position.x", "y": "position.y", "rot": "rotation.z", "sx": "scale.x", "sy": "scale.y"}


class Clip:
    def __init__(self, name, length, loop=False, cast=("Heroine", "Rival")):
        self.name, self.length, self.loop = name, length, loop
        self.keys = [(0.0, rest(), False)]
        self.sprites, self.actives, self.events = {}, {}, []
        for who in PEOPLE:
            self.active(who, 0, who in cast)
            for m in MARKS:
                self.active(who + "/" + m, 0, False)
            self.face(who, 0, "normal", "normal")
        for prop in PROPS:
            self.active(prop, 0, False)

    def at(self, t, eased=True, **parts):
        """A key pose at t. Keywords are 'Who_part' with part in x, y, rot, sx, sy, head, arml,
        armr, armls, armrs, nod; or 'Prop_x' and the like for props ('Decree_x'); 'dim'."""
        pose = dict(self.keys[-1][1])
        for k, v in parts.items():
            if k == "dim":
                pose[("Bg", "color.r")] = pose[("Bg", "color.g")] = 1 - v
                pose[("Bg", "color.b")] = 1 - v * 0.8
                continue
            who, part = k.split("_", 1)
            path = who if who in PEOPLE else ("Fx/" + who if "Fx/" + who in PROPS else "Props/" + who)
            if part in ALIAS:
                if part == "s":
                    continue
                pose[(path, ALIAS[part])] = v
            elif part == "s":
                pose[(path, "scale.x")] = pose[(path, "scale.y")] = v
            elif part == "head":
                pose[(path + "/Head", "rotation.z")] = v
            elif part == "nod":
                pose[(path + "/Head", "position.y")] = v
            elif part == "armr":
                pose[(path + "/ArmR", "rotation.z")] = v
            elif part == "arml":
                pose[(path + "/ArmL", "rotation.z")] = v
            elif part == "armrs":
                pose[(path + "/ArmR", "scale.y")] = v
            elif part == "armls":
                pose[(path + "/ArmL", "scale.y")] = v
            else:
                raise KeyError(k)
        if t == 0:
            self.keys[0] = (0.0, pose, False)
        else:
            self.keys.append((t, pose, eased))
        return self

    def face(self, who, t, eyes, mouth):
        for part, name in (("Eyes", "rival_eyes_" + eyes), ("Mouth", "rival_mouth_" + mouth)):
            path = who + "/Head/" + part
            keys = self.sprites.setdefault(path, [])
            keys[:] = [k for k in keys if k[0] != t] + [(t, "battle/" + name)]
        return self

    def active(self, path, t, on):
        keys = self.actives.setdefault(path, [])
        keys[:] = [k for k in keys if k[0] != t] + [(t, 1 if on else 0)]
        return self

    def show(self, path, t=0, on=True):
        full = path if "/" in path and path.split("/")[0] in PEOPLE else (
            "Fx/" + path if "Fx/" + path in PROPS else ("Props/" + path if "Props/" + path in PROPS else path))
        return self.active(full, t, on)

    def sound(self, t, n):
        self.events.append({"time": t, "function": "SetSE", "argument": str(n)})
        return self

    def to_json(self):
        times, poses = [self.keys[0][0]], [self.keys[0][1]]
        for (t0, p0, _), (t1, p1, eased) in zip(self.keys, self.keys[1:]):
            steps = 4 if eased else 1
            for s in range(1, steps + 1):
                u = s / steps
                w = back(u) if eased == "back" else (ease_out(u) if eased else u)
                times.append(t0 + (t1 - t0) * u)
                poses.append({k: p0[k] + (p1[k] - p0[k]) * w for k in p0})
        tracks = []
        for prop in rest():
            keys = [[round(t, 4), round(p[prop], 3)] for t, p in zip(times, poses)]
            slim = [keys[0]] + [k for i, k in enumerate(keys[1:-1], 1) if not (keys[i - 1][1] == k[1] == keys[i + 1][1])]
            if len(keys) > 1:
                slim.append(keys[-1])
            tracks.append({"path": prop[0], "property": prop[1], "keys": slim})
        for path, keys in sorted(self.sprites.items()):
            tracks.append({"path": path, "property": "sprite", "keys": [[t, n] for t, n in sorted(keys)]})
        for path, keys in sorted(self.actives.items()):
            tracks.append({"path": path, "property": "active", "keys": [[t, v] for t, v in sorted(keys)]})
        c = {"name": self.name, "length": self.length, "loop": self.loop, "tracks": tracks}
        if self.events:
            c["events"] = sorted(self.events, key=lambda e: e["time"])
        return c


# ---------------------------------------------------------------- gestures

def enter(c, who, frm, t0=0.0, t1=0.45):
    x, y = PLACES[who] if who != "Guest" else PLACES["Rival"]
    c.at(t0, False, **{who + "_x": frm})
    c.at(t1, "back", **{who + "_x": x})


def hop(c, who, t, height=40):
    y = PLACES[who][1]
    c.at(t, True, **{who + "_y": y + height, who + "_sy": SCALE * 1.04})
    c.at(t + 0.18, True, **{who + "_y": y, who + "_sy": SCALE})


def talk(c, who, t=0.0, n=2):
    for i in range(n):
        c.at(t + 0.16 * (2 * i + 1), True, **{who + "_nod": 10, who + "_head": 3})
        c.at(t + 0.16 * (2 * i + 2), True, **{who + "_nod": 0, who + "_head": 0})


def windup(c, who, t, side=None):
    # The slapping hand cocked high: the rival's right hand on the viewer's left and so on.
    if side is None:
        side = "armr" if who == "Heroine" else "arml"
    angle = 160 if side == "arml" else -160
    c.at(t, True, **{who + "_" + side: angle, who + "_" + side + "s": 1.05, who + "_rot": -4 if side == "armr" else 4})


def vs(c, t):
    c.show("Vs", t)
    c.at(t, False, Vs_x=0, Vs_y=330, Vs_s=0.2)
    c.at(t + 0.3, "back", Vs_s=1.1, Vs_rot=8)


def sweat(c, who, t):
    x, y = PLACES[who]
    c.show("Sweat", t)
    c.at(t, False, Sweat_x=x + 120, Sweat_y=y + 200, Sweat_s=0.9)
    c.at(t + 0.4, True, Sweat_y=y + 170)


def sparkle(c, who, t):
    x, y = PLACES[who]
    c.show("Sparkle", t)
    c.at(t, False, Sparkle_x=x - 150, Sparkle_y=y + 230, Sparkle_s=0.3)
    c.at(t + 0.3, "back", Sparkle_s=0.9, Sparkle_rot=20)


def heart(c, who, t):
    x, y = PLACES[who]
    c.show("Heart", t)
    c.at(t, False, Heart_x=x + 130, Heart_y=y + 220, Heart_s=0.3)
    c.at(t + 0.35, "back", Heart_s=1, Heart_y=y + 260)


def hold_prop(c, prop, who, t, dx=0, dy=-230, s=1.0, rot=0):
    x, y = PLACES[who]
    c.show(prop, t)
    c.at(t, False, **{prop + "_x": x + dx, prop + "_y": y + dy, prop + "_s": s, prop + "_rot": rot})


# ---------------------------------------------------------------- the pictures

def stage1():
    cast = ("Heroine",)
    cs = {}
    c = Clip("S1_Idle", 1.0, cast=cast)
    cs["StoryIdle"] = c
    # The decree: Lettie reads it aloud in alarm.
    c = Clip("S1_Scene10", 0.8, cast=cast).face("Heroine", 0, "surprised", "open")
    hold_prop(c, "Decree", "Heroine", 0, 0, -200, 0.9)
    c.at(0.0, False, Heroine_armr=150, Heroine_arml=-150, Heroine_armrs=0.55, Heroine_armls=0.55)
    hop(c, "Heroine", 0.05, 50)
    sweat(c, "Heroine", 0.3)
    cs["Scene10"] = c
    # Gran weighs in; Lettie makes up her mind.
    c = Clip("S1_Scene11", 1.2, cast=("Heroine", "Guest")).face("Guest", 0, "happy", "smile")
    enter(c, "Guest", 900, 0, 0.5)
    talk(c, "Guest", 0.5, 1)
    c.face("Heroine", 0, "sad", "normal").face("Heroine", 0.8, "angry", "grit")
    c.at(0.8, False)
    c.at(1.0, True, Heroine_armr=-150, Heroine_armrs=0.6)
    sparkle(c, "Heroine", 0.9)
    cs["Scene11"] = c
    # Dot bursts in with her notepad.
    c = Clip("S1_Scene12", 0.8).face("Rival", 0, "happy", "laugh").face("Heroine", 0, "surprised", "open")
    enter(c, "Rival", 900, 0, 0.45)
    c.at(0.45, False, Rival_arml=150, Rival_armls=0.6)
    hold_prop(c, "Notepad", "Rival", 0.45, 140, -120, 0.9, 10)
    hop(c, "Heroine", 0.45, 30)
    cs["Scene12"] = c
    # ...and changes her mind: a scheming grin.
    c = Clip("S1_Scene13", 0.8).face("Rival", 0, "smug", "smile").face("Heroine", 0, "surprised", "wobble")
    c.at(0.3, True, Rival_arml=110, Rival_head=-8)
    sweat(c, "Heroine", 0.2)
    cs["Scene13"] = c
    c = Clip("S1_Scene14", 0.8).face("Heroine", 0, "happy", "smile").face("Rival", 0, "surprised", "open")
    talk(c, "Heroine", 0, 2)
    cs["Scene14"] = c
    c = Clip("S1_Scene15", 0.8).face("Heroine", 0, "angry", "smile").face("Rival", 0, "angry", "grit")
    windup(c, "Heroine", 0.25)
    hop(c, "Rival", 0.3, 30)
    cs["Scene15"] = c
    # Article One: one slap each, turn by turn. The bell.
    c = Clip("S1_Scene16", 1.0).face("Heroine", 0, "angry", "grit").face("Rival", 0, "angry", "grit").sound(0.1, 8)
    windup(c, "Heroine", 0.3)
    windup(c, "Rival", 0.3)
    vs(c, 0.3)
    cs["Scene16"] = c
    return cs


def stage2():
    cs = {}
    c = Clip("S2_Idle", 1.0, cast=("Heroine", "Guest"))
    c.at(0, False, Guest_x=270)
    cs["StoryIdle"] = c
    # Dot's front page.
    c = Clip("S2_Scene20", 0.8, cast=("Heroine", "Guest")).face("Guest", 0, "happy", "laugh")
    enter(c, "Guest", 900, 0, 0.4)
    hold_prop(c, "Newspaper", "Guest", 0.4, 0, -160, 0.9, -6)
    c.at(0.4, False, Guest_armr=160, Guest_arml=-160, Guest_armrs=0.5, Guest_armls=0.5)
    hop(c, "Guest", 0.45, 30)
    cs["Scene20"] = c
    # ...right under a cabbage ad.
    c = Clip("S2_Scene21", 0.8, cast=("Heroine", "Guest")).face("Guest", 0, "sad", "wobble")
    c.face("Heroine", 0, "happy", "wobble")
    c.at(0, False, Guest_x=270)
    hold_prop(c, "Newspaper", "Guest", 0, 0, -160, 0.9, -6)
    c.at(0.5, True, Newspaper_rot=-24, Newspaper_y=-20, Guest_head=10, Guest_nod=-12)
    sweat(c, "Heroine", 0.3)
    cs["Scene21"] = c
    # Bruna: the cabbage boss, arms folded; Dot scuttles off.
    c = Clip("S2_Scene22", 0.9, cast=("Heroine", "Rival", "Guest")).face("Rival", 0, "smug", "smile")
    c.at(0, False, Guest_x=270, Rival_s=SCALE * 0.6, Rival_armr=140, Rival_arml=-140, Rival_armrs=0.45,
         Rival_armls=0.45)
    c.at(0.3, True, Guest_x=950)
    c.at(0.45, "back", Rival_s=SCALE)
    c.face("Heroine", 0, "normal", "normal")
    cs["Scene22"] = c
    c = Clip("S2_Scene23", 0.8).face("Rival", 0, "happy", "laugh").face("Heroine", 0, "surprised", "open")
    c.at(0.3, True, Rival_armr=-165, Rival_armrs=0.9)
    hop(c, "Rival", 0.3, 25)
    cs["Scene23"] = c
    c = Clip("S2_Scene24", 0.8).face("Rival", 0, "angry", "open").face("Heroine", 0, "angry", "grit")
    c.at(0.3, True, Rival_arml=110, Rival_rot=-4)
    cs["Scene24"] = c
    # "Do you actually like cabbage?" The boss's eyes go misty.
    c = Clip("S2_Scene25", 1.0).face("Heroine", 0, "normal", "normal").face("Rival", 0, "sad", "wobble")
    talk(c, "Heroine", 0, 1)
    c.show("Rival/Head/Tears", 0.5)
    c.at(0.6, True, Rival_head=8, Rival_nod=-10)
    cs["Scene25"] = c
    c = Clip("S2_Scene26", 0.8).face("Rival", 0, "happy", "smile").face("Heroine", 0, "happy", "smile")
    hold_prop(c, "Teacup", "Rival", 0.2, -160, -60, 0.8)
    c.at(0.2, True, Rival_armr=170, Rival_armrs=0.6)
    heart(c, "Heroine", 0.3)
    cs["Scene26"] = c
    return cs


def stage3():
    cs = {}
    cs["StoryIdle"] = Clip("S3_Idle", 1.0)
    # "Ohohoho!": the back of the hand to the mouth.
    c = Clip("S3_Scene30", 1.0).face("Rival", 0, "happy", "laugh").face("Heroine", 0, "normal", "normal")
    enter(c, "Rival", 900, 0, 0.4)
    c.at(0.4, True, Rival_armr=200, Rival_armrs=0.5, Rival_head=-6)
    for i in range(2):
        c.at(0.55 + 0.2 * i, True, Rival_nod=8)
        c.at(0.65 + 0.2 * i, True, Rival_nod=0)
    cs["Scene30"] = c
    c = Clip("S3_Scene31", 0.9).face("Rival", 0, "sad", "normal").face("Heroine", 0, "normal", "normal")
    c.at(0.4, True, Rival_head=10)
    c.face("Heroine", 0.6, "angry", "grit")
    cs["Scene31"] = c
    c = Clip("S3_Scene32", 0.8).face("Rival", 0, "smug", "smile").face("Heroine", 0, "angry", "normal")
    c.at(0.3, True, Rival_arml=110)
    cs["Scene32"] = c
    c = Clip("S3_Scene33", 1.0).face("Heroine", 0, "angry", "grit").face("Rival", 0, "angry", "grit").sound(0.1, 8)
    windup(c, "Heroine", 0.3)
    windup(c, "Rival", 0.3)
    vs(c, 0.3)
    cs["Scene33"] = c
    return cs


def stage4():
    cs = {}
    cs["StoryIdle"] = Clip("S4_Idle", 1.0)
    # "Halt!" - holding a stack of cake boxes she is NOT carrying.
    c = Clip("S4_Scene40", 0.9).face("Rival", 0, "surprised", "open").face("Heroine", 0, "surprised", "open")
    enter(c, "Rival", 900, 0, 0.4)
    hold_prop(c, "Boxes", "Rival", 0, 0, -230, 0.85)
    c.at(0, False, Rival_armr=150, Rival_arml=-150, Rival_armrs=0.45, Rival_armls=0.45)
    c.face("Rival", 0.5, "angry", "grit")
    sweat(c, "Rival", 0.55)
    cs["Scene40"] = c
    c = Clip("S4_Scene41", 0.9).face("Rival", 0, "sad", "normal").face("Heroine", 0, "normal", "normal")
    c.at(0.5, True, Rival_head=14, Rival_x=300)
    cs["Scene41"] = c
    c = Clip("S4_Scene42", 0.8).face("Rival", 0, "angry", "grit").face("Heroine", 0, "normal", "normal")
    c.at(0.3, True, Rival_arml=100)
    cs["Scene42"] = c
    c = Clip("S4_Scene43", 0.8).face("Heroine", 0, "happy", "smile").face("Rival", 0, "surprised", "normal")
    hold_prop(c, "Teacup", "Heroine", 0.2, 150, -70, 0.8)
    c.at(0.2, True, Heroine_arml=-170, Heroine_armls=0.6)
    cs["Scene43"] = c
    c = Clip("S4_Scene44", 0.8).face("Rival", 0, "closed", "smile").face("Heroine", 0, "happy", "smile")
    heart(c, "Heroine", 0.3)
    cs["Scene44"] = c
    c = Clip("S4_Scene45", 0.8).face("Rival", 0, "angry", "grit").face("Heroine", 0, "surprised", "open")
    windup(c, "Rival", 0.3)
    cs["Scene45"] = c
    # "...Did that sound cool?"
    c = Clip("S4_Scene46", 0.8).face("Rival", 0, "happy", "wobble").face("Heroine", 0, "normal", "normal")
    c.at(0.3, True, Rival_head=-10)
    sweat(c, "Rival", 0.3)
    cs["Scene46"] = c
    c = Clip("S4_Scene47", 1.0).face("Heroine", 0, "happy", "laugh").face("Rival", 0, "angry", "smile").sound(0.3, 8)
    windup(c, "Heroine", 0.3)
    windup(c, "Rival", 0.3)
    vs(c, 0.3)
    cs["Scene47"] = c
    return cs


def stage5():
    cs = {}
    cs["StoryIdle"] = Clip("S5_Idle", 1.0)
    # The Iron-Cheek Queen, tall and steely.
    c = Clip("S5_Scene50", 1.0).face("Rival", 0, "smug", "normal").face("Heroine", 0, "angry", "normal")
    c.at(0, False, Rival_s=SCALE * 0.85, Rival_y=240)
    c.at(0.6, True, Rival_s=SCALE * 1.05, Rival_y=200)
    c.at(0.6, False, dim=0)
    c.at(0.9, True, dim=0.15)
    cs["Scene50"] = c
    # Cream on the royal chin.
    c = Clip("S5_Scene51", 0.8).face("Rival", 0, "surprised", "grit").face("Heroine", 0, "surprised", "normal")
    c.at(0, False, Rival_s=SCALE * 1.05, Rival_y=200)
    hold_prop(c, "Cream", "Rival", 0, 4, -122 * SCALE * 1.05 - 10, 0.8)
    c.at(0.4, True, Rival_armr=200, Rival_armrs=0.5)
    sweat(c, "Rival", 0.3)
    cs["Scene51"] = c
    c = Clip("S5_Scene52", 0.9).face("Rival", 0, "angry", "wail").face("Heroine", 0, "angry", "grit")
    c.at(0, False, Rival_s=SCALE * 1.05, Rival_y=200)
    c.at(0.3, True, Rival_armr=-150, Rival_arml=150, Rival_armrs=0.8, Rival_armls=0.8)
    c.at(0.3, False, dim=0)
    c.at(0.6, True, dim=0.25)
    cs["Scene52"] = c
    # The final duel: the bell, then both hands fly.
    c = Clip("S5_Scene53", 1.2).face("Heroine", 0, "angry", "grit").face("Rival", 0, "angry", "grit").sound(0.2, 8)
    c.at(0, False, Rival_s=SCALE * 1.05, Rival_y=200)
    windup(c, "Heroine", 0.4)
    windup(c, "Rival", 0.4)
    vs(c, 0.4)
    c.at(0.4, False, dim=0)
    c.at(1.0, True, dim=0.3)
    cs["Scene53"] = c
    c = Clip("S5_Scene54", 0.8).face("Heroine", 0, "angry", "open").face("Rival", 0, "angry", "open").sound(0, 6)
    c.at(0, False, Rival_s=SCALE * 1.05, Rival_y=200, Heroine_armr=-160, Rival_arml=160, dim=0.3)
    c.at(0.12, False, Heroine_armr=-290, Heroine_armrs=1.5, Rival_arml=290, Rival_armls=1.5, Heroine_x=-200,
         Rival_x=200)
    vs(c, 0.1)
    c.at(0.6, True, Vs_s=1.6)
    cs["Scene54"] = c
    return cs


def ending():
    # Defeat is sweet: everyone at the Kettle & Crumb, the ex-queen on her third slice.
    cs = {}
    c = Clip("End_Idle", 1.0, cast=("Heroine", "Rival", "Guest"))
    cs["StoryIdle"] = c
    c = Clip("End_Scene60", 1.6, loop=True, cast=("Heroine", "Rival", "Guest"))
    c.face("Heroine", 0, "happy", "laugh").face("Rival", 0, "happy", "smile").face("Guest", 0, "happy", "laugh")
    c.at(0, False, Heroine_x=0, Heroine_y=210, Heroine_armr=-165, Heroine_armrs=0.8, Rival_x=300, Rival_y=170,
         Rival_s=SCALE * 0.9, Guest_x=-300, Guest_y=170, Guest_s=SCALE * 0.9)
    hold_prop(c, "Cake", "Rival", 0, 30, -10, 0.9)
    c.at(0, False, Cake_x=310, Cake_y=-60, Rival_arml=-170, Rival_armls=0.55)
    for i, t in enumerate((0.2, 0.6, 1.0, 1.4)):
        up = i % 2 == 0
        c.at(t, True, Heroine_y=235 if up else 210, Rival_head=5 if up else -5, Guest_nod=10 if up else 0,
             Heroine_head=-4 if up else 4)
    c.at(1.6, True, Heroine_y=210, Rival_head=0, Guest_nod=0, Heroine_head=0)
    heart(c, "Rival", 0.3)
    cs["Scene60"] = c
    return cs


def continues():
    # The rival gloats over the beaten heroine: flattened, kneeling, or in floods of tears.
    cs = {}
    cs["StoryIdle"] = Clip("Con_Idle", 1.0)
    c = Clip("Con_Continue1", 0.8).face("Heroine", 0, "dizzy", "wail").face("Rival", 0, "happy", "laugh")
    c.show("Heroine/Head/Cheek").show("Heroine/Head/Stars")
    c.at(0.4, True, Heroine_rot=-78, Heroine_y=-60, Heroine_x=-200)
    c.at(0.4, True, Rival_armr=200, Rival_armrs=0.5)
    hop(c, "Rival", 0.5, 30)
    cs["Continue1"] = c
    c = Clip("Con_Continue2", 0.8).face("Heroine", 0, "sad", "wobble").face("Rival", 0, "smug", "smile")
    c.show("Heroine/Head/Cheek").show("Heroine/Head/Tears", 0.3)
    c.at(0.5, True, Heroine_y=40, Heroine_head=12, Heroine_armr=30, Heroine_arml=-30)
    c.at(0.5, True, Rival_arml=110)
    cs["Continue2"] = c
    c = Clip("Con_Continue3", 1.0, loop=True).face("Heroine", 0, "hurt", "wail").face("Rival", 0, "happy", "laugh")
    c.show("Heroine/Head/Cheek").show("Heroine/Head/Tears")
    c.at(0, False, Heroine_y=120, Rival_armr=200, Rival_armrs=0.5)
    c.at(0.25, True, Heroine_head=-6, Rival_nod=10)
    c.at(0.5, True, Heroine_head=6, Rival_nod=0)
    c.at(0.75, True, Heroine_head=-6, Rival_nod=10)
    c.at(1.0, True, Heroine_head=0, Rival_nod=0)
    cs["Continue3"] = c
    return cs


def teabreak():
    # Bruna's tea and the secret of the pink boxes: steam curling, a thought bubble bobbing.
    cs = {}
    c = Clip("Tea_Time", 2.0, loop=True).face("Rival", 0, "smug", "smile").face("Heroine", 0, "surprised", "normal")
    c.show("Table").show("Thought")
    c.at(0, False, Table_x=0, Table_y=-170, Thought_x=230, Thought_y=620, Thought_s=0.9, Heroine_y=250,
         Rival_y=250)
    c.at(0.5, True, Thought_y=640, Rival_head=4)
    c.at(1.0, True, Thought_y=620, Rival_head=0)
    c.at(1.5, True, Thought_y=640, Heroine_head=-4)
    c.at(2.0, True, Thought_y=620, Heroine_head=0)
    cs["StoryIdle"] = c
    return cs


def main():
    pictures = {"StoryStage1": stage1(), "StoryStage2": stage2(), "StoryStage3": stage3(), "StoryStage4": stage4(),
                "StoryStage5": stage5(), "StoryEnding": ending(), "StoryContinue": continues(),
                "StoryTeaBreak": teabreak()}
    clips, controllers = [], []
    for name, states in pictures.items():
        seen = set()
        st = []
        for state, clip in states.items():
            if clip.name not in seen:
                clips.append(clip.to_json())
                seen.add(clip.name)
            st.append({"name": state, "clip": clip.name})
        controllers.append({"name": name, "layers": [{"name": "Base", "default": "StoryIdle", "states": st}]})
    clips.append({"name": "PetalSpin", "length": 1.0, "loop": True,
                  "tracks": [{"path": "", "property": "rotation.z", "keys": [[0, 0], [1.0, 360]]}]})
    clips.append({"name": "PetalFlutter", "length": 0.8, "loop": True,
                  "tracks": [{"path": "", "property": "scale.x", "keys": [[0, 1], [0.4, 0.3], [0.8, 1]]}]})
    controllers.append({"name": "StoryPetal", "layers": [{"name": "Base", "default": "PetalStyle0", "states": [
        {"name": "PetalStyle0", "clip": "PetalSpin"}, {"name": "PetalStyle1", "clip": "PetalFlutter"}]}]})
    with open(OUT, "w") as f:
        f.write("{\n  \"clips\": [\n")
        f.write(",\n".join("    " + json.dumps(c, ensure_ascii=False) for c in clips))
        f.write("\n  ],\n  \"controllers\": [\n")
        f.write(",\n".join("    " + json.dumps(c) for c in controllers))
        f.write("\n  ]\n}\n")


if __name__ == "__main__":
    main()
