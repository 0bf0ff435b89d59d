#!/usr/bin/env python3
"""Writes the battle HUD's clips: assets/anim/battle_hud.json.

The consoles' entrances, the turn gauge (pink for the heroine's turn, blue for the rival's, gold
for the rush; each flashes as it runs out), the turn banners, the tutorial hints, the battle
messages with their bursts and sounds, the flower icons that bloom and wilt, the rush target and
the stage background's rush states. State names and lengths are the duel's contract: the gauge
clips time the turns, the console entrances and messages are waited for.

Run it from anywhere: python3 tools/clips/make_hud_clips.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "assets", "anim", "battle_hud.json")


def ease(keys, steps=4, kind="out"):
    """Adds keys between each pair so that the engine's linear blend follows a curve."""
    out = [keys[0]]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        for s in range(1, steps + 1):
            u = s / steps
            w = 1 - (1 - u) ** 3 if kind == "out" else (u ** 3 if kind == "in" else 3 * u * u - 2 * u ** 3)
            out.append([round(t0 + (t1 - t0) * u, 4), round(v0 + (v1 - v0) * w, 4)])
    return out


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}


def clip(name, length, tracks, loop=False, events=None):
    c = {"name": name, "length": length, "loop": loop, "tracks": tracks}
    if events:
        c["events"] = [{"time": t, "function": f, "argument": str(a)} for t, f, a in events]
    return c


def pop(path, t0=0.0, peak=1.2, settle=0.35):
    """A scale pop from almost nothing, past full size, back to it."""
    keys = [[t0, 0.1], [t0 + settle * 0.55, peak], [t0 + settle, 1]]
    return [track(path, "scale.x", keys), track(path, "scale.y", keys)]


def colour(path, rgb_keys):
    return [track(path, "color." + ch, [[t, rgb[i]] for t, rgb in rgb_keys]) for i, ch in enumerate("rgb")]


def flashing(base, bright, length, flash_from, step):
    keys = [[0, base], [flash_from, base]]
    t, on = flash_from + step, True
    while t < length - 1e-6:
        keys.append([round(t, 3), bright if on else base])
        t += step
        on = not on
    keys.append([length, base])
    return keys


clips = []
# Consoles slide in with a little overshoot; the meter grows from its middle.
clips.append(clip("PCstart", 0.8, [track("", "position.y", ease([[0, -1200], [0.55, -866], [0.8, -880]]))]))
clips.append(clip("ECstart", 0.8, [track("", "position.y", ease([[0, 1200], [0.55, 762], [0.8, 770]]))]))
clips.append(clip("scoreStart", 0.8, [track("", "position.y", ease([[0, 1150], [0.5, 872], [0.8, 880]]))]))
clips.append(clip("meterStart", 0.8, [track("", "scale.x", ease([[0, 0], [0.6, 1.05], [0.8, 1]]))]))
clips.append(clip("ConsoleHidden", 1.0, []))
clips.append(clip("MeterHidden", 1.0, [track("", "scale.x", [[0, 0]])]))

# The turn gauge runs down in its turn's colour and flashes near its end.
PINK, PINK_HI = (1, 0.42, 0.61), (1, 0.86, 0.92)
BLUE, BLUE_HI = (0.36, 0.62, 1), (0.85, 0.93, 1)
GOLD, GOLD_HI = (1, 0.8, 0.2), (1, 0.97, 0.75)
clips.append(clip("PlayerTurn", 5.0, [track("", "fillAmount", [[0, 1], [5.0, 0]])] +
                  colour("", flashing(PINK, PINK_HI, 5.0, 4.0, 0.25))))
clips.append(clip("EnemyTurn", 7.0, [track("", "fillAmount", [[0, 1], [7.0, 0]])] +
                  colour("", flashing(BLUE, BLUE_HI, 7.0, 6.0, 0.25))))
clips.append(clip("RushTurn", 3.0, [track("", "fillAmount", [[0, 1], [3.0, 0]])] +
                  colour("", flashing(GOLD, GOLD_HI, 3.0, 0.0, 0.15))))
clips.append(clip("GageIdle", 1.0, [track("", "fillAmount", [[0, 1]])]))

# Turn banners pop in with a wobble.
for name, on, off in [("playerStart", "Slap", "Dodge"), ("enemyStart", "Dodge", "Slap")]:
    clips.append(clip(name, 0.6, [track(on, "active", [[0, 1]]), track(off, "active", [[0, 0]])] + pop("", 0, 1.15, 0.3) +
                      [track("", "rotation.z", ease([[0, -8], [0.18, 3], [0.36, 0]]))]))
clips.append(clip("GuideIdle", 1.0, [track("Slap", "active", [[0, 0]]), track("Dodge", "active", [[0, 0]])]))

# Tutorial hints: the finger swipes across the cheek (1) or up for a guard (2), over and over.
for n, (x0, x1) in [(1, (260, -260)), (2, (-220, 220))]:
    clips.append(clip("guide%d_start" % n, 1.2, [
        track("Hand", "position.x", ease([[0, x0], [0.6, x1]], kind="inout") + [[1.2, x1]]),
        track("Hand", "color.a", [[0, 0], [0.1, 1], [0.9, 1], [1.2, 0]]),
        track("Hand", "rotation.z", [[0, 0], [0.3, -12 if n == 1 else 12], [0.6, 0]]),
        track("Text", "scale.x", [[0, 1], [0.6, 1.05], [1.2, 1]]), track("Text", "scale.y", [[0, 1], [0.6, 1.05], [1.2, 1]]),
        track("", "scale.x", [[0, 1]]), track("", "scale.y", [[0, 1]])], loop=True))
    clips.append(clip("guide%d_end" % n, 0.4, [track("", "scale.x", ease([[0, 1], [0.4, 0]], kind="in")),
                                               track("", "scale.y", [[0, 1], [0.1, 1.1], [0.4, 1]])]))

# The battle messages. Each shows one word on its burst; the burst sways a little behind it
# (never so far that the word leaves its light heart).
WORDS = ["Battle", "Win", "Lose", "Rush", "Finish"]


def message(name, length, word, body, stays=False, events=None):
    tracks = [track(w, "active", [[0, 1 if w == word else 0], [length, 1 if (w == word and stays) else 0]]) for w in WORDS]
    return clip(name, length, tracks + body, events=events)


clips.append(message("Start", 1.6, "Battle",
                     pop("Battle", 0, 1.25) + [track("Battle", "rotation.z", ease([[0, -12], [0.3, 4], [0.45, 0]])),
                                               track("Battle/Burst", "rotation.z", ease([[0, 0], [0.8, 3], [1.6, 0]], kind="inout")),
                                               track("Battle/Burst", "color.a", [[0, 1], [1.3, 1], [1.6, 0]]),
                                               track("Battle/Text", "color.a", [[0, 1], [1.3, 1], [1.6, 0]])],
                     events=[(0, "SetSE", 8)]))
clips.append(message("Win", 2.0, "Win",
                     pop("Win", 0, 1.3, 0.4) + [track("Win/Burst", "rotation.z", ease([[0, 0], [1.0, -3], [2.0, 0]], kind="inout")),
                                                track("Win/Burst", "color.a", [[0, 1]]), track("Win/Text", "color.a", [[0, 1]]),
                                                track("Win", "position.y", [[0, 0], [1.0, 14], [2.0, 0]])], stays=True))
clips.append(message("Lose", 2.0, "Lose",
                     [track("Lose", "position.y", ease([[0, 420], [0.5, -20], [0.75, 0]])),
                      track("Lose", "scale.x", [[0, 1]]), track("Lose", "scale.y", [[0, 1]]),
                      track("Lose", "rotation.z", ease([[0.5, 0], [0.7, -6], [1.0, -3]])),
                      track("Lose/Burst", "color.a", [[0, 1]]), track("Lose/Text", "color.a", [[0, 1]])], stays=True))
clips.append(message("RashStart", 1.0, "Rush",
                     pop("Rush", 0, 1.35, 0.25) + [track("Rush", "position.x", [[0.25, 0], [0.3, 12], [0.35, -12], [0.4, 8], [0.45, 0]]),
                                                   track("Rush/Burst", "rotation.z", ease([[0, 0], [0.5, 4], [1.0, 0]], kind="inout")),
                                                   track("Rush/Burst", "color.a", [[0, 1], [0.8, 1], [1.0, 0]]),
                                                   track("Rush/Text", "color.a", [[0, 1], [0.8, 1], [1.0, 0]])],
                     events=[(0, "SetSE", 9)]))
clips.append(message("RashFinish", 1.2, "Finish",
                     [track("Finish", "scale.x", ease([[0, 2.6], [0.2, 0.92], [0.3, 1]])),
                      track("Finish", "scale.y", ease([[0, 2.6], [0.2, 0.92], [0.3, 1]])),
                      track("Finish/Burst", "rotation.z", ease([[0, 0], [0.6, -3], [1.2, 0]], kind="inout")),
                      track("Finish/Burst", "color.a", [[0, 0], [0.15, 1], [1.0, 1], [1.2, 0]]),
                      track("Finish/Text", "color.a", [[0, 0], [0.15, 1], [1.0, 1], [1.2, 0]])],
                     events=[(0.18, "SetSE", 9)]))
clips.append(clip("MesIdle", 1.0, [track(w, "active", [[0, 0]]) for w in WORDS]))

# Flower icons: a bloom that spins open with a pop, and a wilt that droops, fades and falls.
clips.append(clip("flower_start", 0.3, [
    track("", "sprite", [[0, "battle/flower"]]),
    track("", "scale.x", ease([[0, 0], [0.2, 1.3], [0.3, 1]])), track("", "scale.y", ease([[0, 0], [0.2, 1.3], [0.3, 1]])),
    track("", "rotation.z", ease([[0, -90], [0.25, 0]])), track("", "position.y", [[0, 0]]),
    track("", "color.a", [[0, 1]])], events=[(0, "SetSE", 7)]))
clips.append(clip("flower_end", 0.4, [
    track("", "sprite", [[0, "battle/flower"], [0.06, "battle/flower_wilt"]]),
    track("", "scale.x", [[0, 1], [0.08, 1.15], [0.4, 0.6]]), track("", "scale.y", [[0, 1], [0.08, 1.15], [0.4, 0.6]]),
    track("", "rotation.z", ease([[0.06, 0], [0.4, -40]])), track("", "position.y", ease([[0.1, 0], [0.4, -26]], kind="in")),
    track("", "color.a", [[0, 1], [0.15, 1], [0.4, 0]])]))

# The rush target pulses and its dashed ring turns.
clips.append(clip("tap_pulse", 0.6, [track("Ring", "scale.x", ease([[0, 1], [0.3, 1.2], [0.6, 1]], kind="inout")),
                                     track("Ring", "scale.y", ease([[0, 1], [0.3, 1.2], [0.6, 1]], kind="inout")),
                                     track("Ring", "rotation.z", [[0, 0], [0.6, 36]])], loop=True))

# The stage in a rush: the place dims to a warm dusk, the rays flare up and turn (30 degrees a
# loop, their own symmetry, so the loop has no seam), and all of it fades back after.
DIM = (0.82, 0.68, 0.74)
clips.append(clip("BG_idle", 1.0, [track("Rush", "color.a", [[0, 0]])] + colour("BG", [[0, (1, 1, 1)]])))
clips.append(clip("BG_rushOn", 0.4, [track("Rush", "color.a", [[0, 0], [0.4, 1]]),
                                     track("Rush", "scale.x", ease([[0, 0.4], [0.4, 1.3]])),
                                     track("Rush", "scale.y", ease([[0, 0.4], [0.4, 1.3]]))] +
                  colour("BG", [[0, (1, 1, 1)], [0.4, DIM]])))
clips.append(clip("BG_rushWait", 0.8, [track("Rush", "color.a", [[0, 1], [0.4, 0.75], [0.8, 1]]),
                                       track("Rush", "rotation.z", [[0, 0], [0.8, 30]]),
                                       track("Rush", "scale.x", [[0, 1.3]]), track("Rush", "scale.y", [[0, 1.3]])] +
                  colour("BG", [[0, DIM]]), loop=True))
clips.append(clip("BG_rushOff", 0.5, [track("Rush", "color.a", [[0, 1], [0.5, 0]])] +
                  colour("BG", [[0, DIM], [0.5, (1, 1, 1)]])))

# The heroine's side of a blow: a landed slap flashes the screen's edges red and leaves a smack
# over her head (harder and longer for a critical); a blocked strike pops the blue "blocked"
# plate between the fighters (its resting height is BLOCKED_Y, as the battle scene places it),
# which rises a little and fades.
BLOCKED_Y = -360


def landed(name, length, flash, pop):
    return clip(name, length, [
        track("Flash", "color.a", [[0, 0], [0.04, flash], [0.12, flash], [length, 0]]),
        track("Impact", "active", [[0, 1], [length, 0]]),
        track("Impact", "scale.x", ease([[0, 0.3], [0.1, pop], [0.2, 1]])),
        track("Impact", "scale.y", ease([[0, 0.3], [0.1, pop], [0.2, 1]])),
        track("Impact", "rotation.z", ease([[0, -20], [0.2, 0], [length, 8]])),
        track("Impact", "color.a", [[0, 1], [length * 0.6, 1], [length, 0]]),
        track("Blocked", "active", [[0, 0]])])


clips.append(clip("MarksIdle", 1.0, [track("Flash", "color.a", [[0, 0]]), track("Impact", "active", [[0, 0]]),
                                     track("Blocked", "active", [[0, 0]])]))
clips.append(landed("Landed", 0.5, 0.8, 1.15))
clips.append(landed("LandedCritical", 0.75, 1.0, 1.4))
clips.append(clip("Blocked", 0.9, [
    track("Flash", "color.a", [[0, 0]]), track("Impact", "active", [[0, 0]]),
    track("Blocked", "active", [[0, 1], [0.9, 0]]),
    track("Blocked", "scale.x", ease([[0, 0.2], [0.12, 1.2], [0.24, 1]])),
    track("Blocked", "scale.y", ease([[0, 0.2], [0.12, 1.2], [0.24, 1]])),
    track("Blocked", "rotation.z", ease([[0, 10], [0.24, -3], [0.4, 0]])),
    track("Blocked", "position.y", [[0, BLOCKED_Y]] + ease([[0.24, BLOCKED_Y], [0.9, BLOCKED_Y + 26]])),
    track("Blocked/Plate", "color.a", [[0, 1], [0.65, 1], [0.9, 0]]),
    track("Blocked/Text", "color.a", [[0, 1], [0.65, 1], [0.9, 0]])]))

# The controllers, unchanged in their states and defaults; those of pieces added since are
# added once.
with open(OUT) as f:
    controllers = json.load(f)["controllers"]
ADDED = [{"name": "HudBlowMarks", "layers": [{"name": "Base", "default": "MarksIdle", "states": [
    {"name": n, "clip": n} for n in ("MarksIdle", "Landed", "LandedCritical", "Blocked")]}]}]
for extra in ADDED:
    if extra["name"] not in {c["name"] for c in controllers}:
        controllers.append(extra)
names = {c["name"] for c in clips}
for ctrl in controllers:
    for layer in ctrl["layers"]:
        for st in layer["states"]:
            assert st["clip"] in names, st["clip"]
with open(OUT, "w") as f:
    f.write("{\n  \"clips\": [\n")
    f.write(",\n".join("    " + json.dumps(c, ensure_ascii=False) for c in clips))
    f.write("\n  ],\n  \"controllers\": [\n")
    f.write(",\n".join("    " + json.dumps(c) for c in controllers))
    f.write("\n  ]\n}\n")
