#!/usr/bin/env python3
"""Writes the store heroine's clips: assets/anim/store.json.

The heroine stands behind the store's counter, seen from the front at 0.44 (her head at
y = 430). "Wait" breathes, sways her head and blinks; "Good" (after a thanks is closed) is a
happy double hop with both arms thrown up, laughing eyes and mouth, then back to rest. Every
clip sets every part the other one moves, so that either can follow the other.

Run it from anywhere: python3 tools/clips/make_store_clips.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "assets", "anim", "store.json")

Y, S = 430, 0.44
EYES, MOUTH = "battle/rival_eyes_", "battle/rival_mouth_"


def tr(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}


def wait():
    return [
        tr("", "position.y", [[0, Y], [1.0, Y + 8], [2.0, Y]]),
        tr("", "scale.x", [[0, S]]),
        tr("", "scale.y", [[0, S], [1.0, S * 1.008], [2.0, S]]),
        tr("Head", "rotation.z", [[0, 0], [0.5, 3], [1.5, -3], [2.0, 0]]),
        tr("ArmR", "rotation.z", [[0, -8], [1.0, -10], [2.0, -8]]),
        tr("ArmL", "rotation.z", [[0, 8], [1.0, 10], [2.0, 8]]),
        tr("Head/Eyes", "sprite", [[0, EYES + "normal"], [1.55, EYES + "closed"], [1.65, EYES + "normal"]]),
        tr("Head/Mouth", "sprite", [[0, MOUTH + "smile"]]),
    ]


def good():
    hop = [[0, Y], [0.12, Y - 10], [0.3, Y + 60], [0.48, Y], [0.58, Y - 6], [0.72, Y + 34], [0.88, Y], [1.2, Y]]
    return [
        tr("", "position.y", hop),
        tr("", "scale.x", [[0, S], [0.12, S * 1.06], [0.3, S * 0.95], [0.48, S * 1.05], [0.6, S], [0.88, S * 1.03],
                           [1.0, S]]),
        tr("", "scale.y", [[0, S], [0.12, S * 0.93], [0.3, S * 1.06], [0.48, S * 0.94], [0.6, S], [0.88, S * 0.97],
                           [1.0, S]]),
        tr("Head", "rotation.z", [[0, 0], [0.3, 6], [0.72, -6], [1.0, 0]]),
        tr("ArmR", "rotation.z", [[0, -8], [0.2, -150], [0.3, -170], [0.5, -150], [0.72, -170], [1.0, -8]]),
        tr("ArmL", "rotation.z", [[0, 8], [0.2, 150], [0.3, 170], [0.5, 150], [0.72, 170], [1.0, 8]]),
        tr("Head/Eyes", "sprite", [[0, EYES + "happy"], [1.0, EYES + "normal"]]),
        tr("Head/Mouth", "sprite", [[0, MOUTH + "laugh"], [1.0, MOUTH + "smile"]]),
    ]


def main():
    data = {
        "clips": [
            {"name": "StoreWait", "length": 2.0, "loop": True, "tracks": wait()},
            {"name": "StoreGood", "length": 1.2, "tracks": good()},
        ],
        "controllers": [
            {"name": "StoreHeroine", "layers": [{"name": "Base", "default": "Wait", "states": [
                {"name": "Wait", "clip": "StoreWait"}, {"name": "Good", "clip": "StoreGood"}]}]}
        ],
    }
    with open(OUT, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
