#!/usr/bin/env python3
"""Writes the title's and the logo scenes' clips: assets/anim/title.json and the start-up logo
in assets/anim/core.json.

The title's intro (TitleDemo) brings the town up, drops the logo in with a squash, slides the
menu up with the heroine standing behind its Start button, lets the rivals pop up one by one
behind her, and she waves and winks; it starts the title's music. The steady loop (TitleFix) sets everything the intro moves, since a
tap during the intro jumps straight to it. The logo clips keep their lengths: the logo scenes
wait for them to end.

Run it from anywhere: python3 tools/clips/make_title_clips.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ANIM = os.path.join(ROOT, "assets", "anim")


def ease(keys, kind="out", steps=4):
    out = [keys[0]]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        for s in range(1, steps + 1):
            u = s / steps
            if kind == "out":
                w = 1 - (1 - u) ** 3
            elif kind == "back":
                c = 1.70158
                w = (u - 1) ** 2 * ((c + 1) * (u - 1) + c) + 1
            else:
                w = 3 * u * u - 2 * u ** 3
            out.append([round(t0 + (t1 - t0) * u, 4), round(v0 + (v1 - v0) * w, 4)])
    return out


def tr(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}


def both(path, keys):
    return [tr(path, "scale.x", keys), tr(path, "scale.y", keys)]


# The people of the title's stage: path, resting place and scale, and when each pops up.
PEOPLE = [("Stage/Rival5", 0, 80, 0.4, 1.55), ("Stage/Rival2", -250, -70, 0.36, 1.0), ("Stage/Rival4", 250, -70, 0.36, 1.15),
          ("Stage/Rival1", -440, -140, 0.36, 1.25), ("Stage/Rival3", 440, -140, 0.36, 1.4)]
# She stands so that the cut of her body hides behind the Start button (the menu's button spans
# -495 to -345 at rest; her body ends 392 below her head's centre at this scale).
HEROINE = ("Stage/Heroine", 0, -90, 0.56)
# In the intro she rises with the menu on the same curve, so that her cut stays behind the button
# all the way up; both start below the screen.
RISE_FROM, RISE_AT, RISE_END = -1150, 0.5, 1.3

demo = []
demo += both("Stage/Sky", ease([[0, 1.12], [1.2, 1.0]]))
demo += both("Logo", ease([[0, 0.0], [0.35, 0.0], [0.65, 1.18], [0.9, 1.0]], "out")) + [
    tr("Logo", "rotation.z", ease([[0.35, -10], [0.75, 4], [0.95, 0]]))]
for path, x, y, s, t in PEOPLE:
    demo.append(tr(path, "position.y", [[0, y - 1300], [t, y - 1300]] + ease([[t, y - 1300], [t + 0.3, y]], "back")[1:]))
    demo += both(path, [[0, s], [t + 0.3, s], [t + 0.38, s * 1.06], [t + 0.48, s]])
demo.append(tr(HEROINE[0], "position.y", [[0, HEROINE[2] + RISE_FROM], [RISE_AT, HEROINE[2] + RISE_FROM]] +
               ease([[RISE_AT, HEROINE[2] + RISE_FROM], [RISE_END, HEROINE[2]]], "back")[1:]))
demo += both(HEROINE[0], [[0, HEROINE[3]]])
demo.append(tr(HEROINE[0] + "/ArmR", "rotation.z", [[0, -8], [1.6, -8]] + ease([[1.6, -8], [1.9, -165]], "back")[1:]))
demo.append(tr(HEROINE[0] + "/Head", "rotation.z", [[0, 0], [1.6, 0], [1.9, 6]]))
demo.append(tr(HEROINE[0] + "/Head/Eyes", "sprite", [[0, "battle/rival_eyes_normal"], [1.9, "battle/rival_eyes_happy"]]))
demo.append(tr(HEROINE[0] + "/Head/Mouth", "sprite", [[0, "battle/rival_mouth_normal"], [1.9, "battle/rival_mouth_smile"]]))
for path, *_ in PEOPLE:
    demo.append(tr(path + "/Head/Eyes", "sprite", [[0, "battle/rival_eyes_smug"]]))
demo.append(tr("Menu", "position.y", [[0, RISE_FROM], [RISE_AT, RISE_FROM]] + ease([[RISE_AT, RISE_FROM], [RISE_END, 0]], "back")[1:]))
demo += both("Menu/Start_BTN", [[0, 1]])
title_demo = {"name": "TitleDemo", "length": 2.4, "loop": False, "tracks": demo,
              "events": [{"time": 0, "function": "SetBGMLoop", "argument": "0"}]}

fix = []
fix += both("Stage/Sky", [[0, 1.0]])
fix += both("Logo", ease([[0, 1], [1, 1.03], [2, 1]], "inout")) + [tr("Logo", "rotation.z", [[0, 0]])]
for i, (path, x, y, s, t) in enumerate(PEOPLE):
    phase = 0.25 * i
    fix.append(tr(path, "position.y", ease([[0, y], [0.5 + phase, y + 10], [1.0 + phase, y], [2.0, y]], "inout")))
    fix += both(path, [[0, s]])
fix.append(tr(HEROINE[0], "position.y", ease([[0, HEROINE[2]], [1, HEROINE[2] + 8], [2, HEROINE[2]]], "inout")))
fix += both(HEROINE[0], [[0, HEROINE[3]]])
fix.append(tr(HEROINE[0] + "/ArmR", "rotation.z", ease([[0, -165], [0.5, -150], [1.0, -165], [1.5, -150], [2.0, -165]], "inout")))
fix.append(tr(HEROINE[0] + "/Head", "rotation.z", ease([[0, 6], [1, -2], [2, 6]], "inout")))
fix.append(tr(HEROINE[0] + "/Head/Eyes", "sprite", [[0, "battle/rival_eyes_happy"], [1.2, "battle/rival_eyes_closed"],
                                                     [1.3, "battle/rival_eyes_happy"]]))
fix.append(tr(HEROINE[0] + "/Head/Mouth", "sprite", [[0, "battle/rival_mouth_smile"]]))
for path, *_ in PEOPLE:
    fix.append(tr(path + "/Head/Eyes", "sprite", [[0, "battle/rival_eyes_smug"]]))
fix.append(tr("Menu", "position.y", [[0, 0]]))
fix += both("Menu/Start_BTN", ease([[0, 1], [1, 1.06], [2, 1]], "inout"))
title_fix = {"name": "TitleFix", "length": 2.0, "loop": True, "tracks": fix}

# The logo scene: the mark drops in with a squash, wobbles, and the name follows it up.
logo_scene = {"name": "LogoScene", "length": 4.5, "loop": False, "tracks": [
    tr("Mark", "color.a", [[0, 0], [0.2, 1], [3.8, 1], [4.4, 0]]),
    tr("Mark", "scale.x", ease([[0, 0.3], [0.35, 1.2], [0.5, 0.92], [0.7, 1.0]], "out")),
    tr("Mark", "scale.y", ease([[0, 0.3], [0.35, 0.85], [0.5, 1.08], [0.7, 1.0]], "out")),
    tr("Mark", "rotation.z", ease([[0.5, 0], [0.7, -6], [0.9, 4], [1.1, 0]], "inout")),
    tr("Name", "color.a", [[0, 0], [0.6, 0], [1.1, 1], [3.8, 1], [4.4, 0]]),
    tr("Name", "position.y", ease([[0.6, -340], [1.1, -300]], "out"))]}
with open(os.path.join(ANIM, "title.json")) as f:
    controllers = json.load(f)["controllers"]
with open(os.path.join(ANIM, "title.json"), "w") as f:
    f.write("{\n  \"clips\": [\n")
    f.write(",\n".join("    " + json.dumps(c, ensure_ascii=False) for c in (title_demo, title_fix, logo_scene)))
    f.write("\n  ],\n  \"controllers\": [\n")
    f.write(",\n".join("    " + json.dumps(c) for c in controllers))
    f.write("\n  ]\n}\n")

# The start-up logo, shorter, with the same gestures.
with open(os.path.join(ANIM, "core.json")) as f:
    core = json.load(f)
for clip in core["clips"]:
    if clip["name"] == "Logo":
        clip["tracks"] = [
            tr("Mark", "color.a", [[0, 0], [0.15, 1], [2.0, 1], [2.5, 0]]),
            tr("Mark", "scale.x", ease([[0, 0.3], [0.3, 1.2], [0.45, 0.92], [0.6, 1.0]], "out")),
            tr("Mark", "scale.y", ease([[0, 0.3], [0.3, 0.85], [0.45, 1.08], [0.6, 1.0]], "out")),
            tr("Mark", "rotation.z", ease([[0.45, 0], [0.6, -6], [0.8, 4], [1.0, 0]], "inout")),
            tr("Name", "color.a", [[0, 0], [0.4, 0], [0.9, 1], [2.0, 1], [2.5, 0]]),
            tr("Name", "position.y", ease([[0.4, -330], [0.9, -290]], "out"))]
with open(os.path.join(ANIM, "core.json"), "w") as f:
    f.write("{\n  \"clips\": [\n")
    f.write(",\n".join("    " + json.dumps(c, ensure_ascii=False) for c in core["clips"]))
    f.write("\n  ],\n  \"controllers\": [\n")
    f.write(",\n".join("    " + json.dumps(c) for c in core["controllers"]))
    f.write("\n  ]\n}\n")
