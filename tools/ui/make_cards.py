#!/usr/bin/env python3
"""Writes the dialog and panel cards of the screens around the game into assets/ui/.

A card is drawn at the exact size it is shown, so that its rounded corners stay round: cream
paper with the plum outline, a soft plum shadow, a gold inner line and, on titled cards, a rose
header band with a lace edge (the story's text box has the same lace). Cards with a long text
have a recessed well with a scroll track at its right.

Run it from anywhere: python3 tools/ui/make_cards.py
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "assets", "ui")

INK, PAPER, ROSE, DEEP, GOLD = "#3b1f2b", "#fff7ee", "#ec5a84", "#d4406c", "#f2c14e"

# name: width, height, header band height (0: none), text well (top, bottom margins) or None
CARDS = {
    "card_policy": (940, 1240, 150, (190, 200)),
    "card_legal": (940, 1000, 150, (190, 200)),
    "card_thanks": (900, 640, 150, None),
    "card_offer": (960, 760, 0, None),
    "card_noload": (960, 720, 0, None),
    "card_dialog": (900, 620, 130, None),
    "card_review": (900, 720, 130, None),
    "card_caution": (940, 560, 0, None),
    "card_submenu": (760, 640, 0, None),
    "card_language": (760, 1180, 150, None),
    "card_help": (960, 1500, 150, None),
    "card_webview_portrait": (1000, 1700, 300, None),
    "card_webview_landscape": (1040, 1000, 260, None),
    "card_demo": (1000, 260, 0, None),
}


def card(w, h, band, well):
    r = 44
    s = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">',
         "  <!-- A card of the game's dialogs: cream paper, plum outline, gold inner line. -->",
         f'  <rect x="10" y="18" width="{w - 16}" height="{h - 22}" rx="{r}" fill="{INK}" fill-opacity="0.35"/>',
         f'  <rect x="4" y="4" width="{w - 16}" height="{h - 22}" rx="{r}" fill="{PAPER}" stroke="{INK}" stroke-width="6"/>']
    iw, ih = w - 16, h - 22
    if band:
        # The band fills the paper's top, its corners rounded as the paper's are.
        s.append(f'  <path d="M4 {4 + band} V{4 + r} A{r} {r} 0 0 1 {4 + r} 4 H{4 + iw - r} A{r} {r} 0 0 1 {4 + iw} {4 + r} '
                 f'V{4 + band} Z" fill="{ROSE}"/>')
        s.append(f'  <rect x="4" y="{4 + band - 14}" width="{iw}" height="14" fill="{DEEP}"/>')
        s.append(f'  <line x1="4" y1="{4 + band}" x2="{4 + iw}" y2="{4 + band}" stroke="{INK}" stroke-width="5"/>')
        dots = []
        n = max(4, int(iw / 90))
        for i in range(n):
            cx = 4 + (i + 0.5) * iw / n
            dots.append(f'<circle cx="{cx:.1f}" cy="{4 + band + 2}" r="11"/>')
        s.append(f'  <g fill="{PAPER}" stroke="{INK}" stroke-width="3">' + "".join(dots) + "</g>")
        s.append(f'  <rect x="{4 + 16}" y="{4 + band + 22}" width="{iw - 32}" height="{ih - band - 38}" rx="{r - 14}" '
                 f'fill="none" stroke="{GOLD}" stroke-width="4"/>')
        s.append(f'  <rect x="{4 + 14}" y="{4 + 14}" width="{iw - 28}" height="{band - 34}" rx="{r - 16}" '
                 f'fill="none" stroke="#ffd0df" stroke-width="3" stroke-opacity="0.8"/>')
    else:
        s.append(f'  <rect x="20" y="20" width="{iw - 32}" height="{ih - 32}" rx="{r - 14}" fill="none" '
                 f'stroke="{GOLD}" stroke-width="4"/>')
    if well:
        top, bottom = well
        x0, y0, x1, y1 = 44, top, w - 60, h - bottom
        s.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="22" fill="#fbe6da" '
                 f'stroke="#e6c2b0" stroke-width="4"/>')
        tx = x1 - 34
        s.append(f'  <rect x="{tx}" y="{y0 + 22}" width="14" height="{y1 - y0 - 44}" rx="7" fill="#efd0c1"/>')
        s.append(f'  <rect x="{tx - 2}" y="{y0 + 22}" width="18" height="{(y1 - y0 - 44) * 0.38:.0f}" rx="9" '
                 f'fill="{ROSE}" stroke="{INK}" stroke-width="3"/>')
    s.append("</svg>")
    return "\n".join(s) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h, band, well) in CARDS.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(card(w, h, band, well))


if __name__ == "__main__":
    main()
