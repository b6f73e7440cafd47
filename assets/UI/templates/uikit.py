"""Building blocks of the interface templates: palette, node makers, the layer canvases."""
import os


W, H = 1080, 1920

# Palette (the screens recolour what their state needs).
BG = "#1B2A49"
PANEL = "#2E4A7D"
PANEL_DARK = "#22385F"
ROW = "#3A5A92"
BLUE = "#51BEED"
BLUE_DARK = "#056F9F"
GREEN = "#84EF79"
YELLOW = "#FDCE04"
RED = "#F7696F"
GRAY = "#9FA6D8"
WHITE = "#FFFFFF"
CAPTION = "#D6DAF5"  # quieter than white, still legible on every panel colour
SHADE = "#000000"


INK = "#14213D"  # dark ink for captions on light plates


def _linear(c):
    return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4


def luminance(hex_colour):
    h = hex_colour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))
    return 0.2126 * _linear(r) + 0.7152 * _linear(g) + 0.0722 * _linear(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def _blend(top, alpha, below):
    t, b = top.lstrip("#"), below.lstrip("#")
    mix_ = [round(int(t[i:i + 2], 16) * alpha + int(b[i:i + 2], 16) * (1 - alpha)) for i in (0, 2, 4)]
    return "#%02X%02X%02X" % tuple(mix_)


def legible(tree):
    """Gives every text that would be hard to read on its plate the ink that reads best there
    (white or dark). The plate is what is drawn before the text under its centre: the last
    opaque panel, with the see-through ones above it blended in. Texts on pictures are left to
    the picture's own dressing."""
    order = []  # (node, centre x, centre y, w, h, ancestors)

    def flatten(n, cx, cy, pw, ph, ancestors):
        w, h = (pw, ph) if n.get("stretch") else tuple(n["size"])
        x, y = cx + n["pos"][0], cy + n["pos"][1]
        order.append((n, x, y, w, h, ancestors))
        for c in n.get("children", []):
            flatten(c, x, y, w, h, ancestors + [id(n)])

    flatten(tree, 0, 0, W, H, [])
    for i, (n, x, y, _, _, ancestors) in enumerate(order):
        text = n.get("text")
        if not text:
            continue
        layers, picture = [], False
        for m, mx, my, mw, mh, _ in reversed(order[:i + 1]):
            if m is not n and m.get("active") is False and id(m) not in ancestors:
                continue
            image = m.get("image")
            alpha = image.get("alpha", 1) if image else 0
            if not image or alpha <= 0.02 or abs(x - mx) > mw / 2 or abs(y - my) > mh / 2:
                continue
            if image.get("sprite"):
                picture = True
                break
            layers.append((image["color"], alpha))
            if alpha >= 0.99:
                break
        if picture:
            continue
        plate = BG
        for colour, alpha in reversed(layers):
            plate = _blend(colour, alpha, plate)
        if contrast(text["color"], plate) < 4.5:
            text["color"] = max((WHITE, INK), key=lambda ink: contrast(ink, plate))
    return tree


def node(name, pos=(0, 0), size=(100, 100), children=None, active=True, **extra):
    n = {"name": name, "pos": [pos[0], pos[1]], "size": [size[0], size[1]]}
    if not active:
        n["active"] = False
    n.update(extra)
    if children:
        n["children"] = children
    return n


def grp(name, pos=(0, 0), size=(100, 100), children=None, active=True, **extra):
    """A plain group (trs_)."""
    return node(name, pos, size, children, active, **extra)


def img(name, pos=(0, 0), size=(100, 100), color=WHITE, children=None, active=True, sprite=None,
        alpha=None, raycast=False, **extra):
    image = {"color": color, "raycast": raycast}
    if sprite:
        image["sprite"] = sprite
    if alpha is not None:
        image["alpha"] = alpha
    return node(name, pos, size, children, active, image=image, **extra)


def txt(name, pos=(0, 0), size=(400, 80), text="", font=40, color=WHITE, align="MiddleCenter",
        active=True, children=None, **extra):
    return node(name, pos, size, children, active,
                text={"text": text, "size": font, "color": color, "align": align}, **extra)


def btn(name, pos=(0, 0), size=(300, 120), color=BLUE, children=None, active=True, label=None,
        sprite=None, label_font=44, **extra):
    """A button with its background image; `label` adds a static caption child."""
    kids = list(children or [])
    if label is not None:
        kids.insert(0, txt("txt_" + name[4:] + "_label", (0, 0), (size[0] - 20, size[1] - 20), label,
                           font=label_font))
    image = {"color": color, "raycast": True}
    if sprite:
        image["sprite"] = sprite
    return node(name, pos, size, kids, active, image=image, button={"interactable": True})


def raw(name, pos=(0, 0), size=(100, 100), color=WHITE, children=None, active=True, **extra):
    return node(name, pos, size, children, active, raw={"color": color, "uv": [0, 0, 1, 1]}, **extra)


def sli(name, pos=(0, 0), size=(600, 40), value=1, children=None, active=True):
    return node(name, pos, size, children, active, image={"color": BLUE_DARK, "raycast": False},
                slider={"min": 0, "max": 1, "value": value})


def full(name, color=BG, children=None, sprite=None, active=True, raycast=False, alpha=None):
    """A node stretched over its parent (backgrounds)."""
    image = {"color": color, "raycast": raycast}
    if alpha is not None:
        image["alpha"] = alpha
    if sprite:
        image["sprite"] = sprite
    n = {"name": name, "pos": [0, 0], "size": [W, H], "stretch": True, "image": image}
    if not active:
        n["active"] = False
    if children:
        n["children"] = children
    return n


def full_btn(name, color=SHADE, alpha=0.6):
    """A full-screen background button (tap outside closes)."""
    return {"name": name, "pos": [0, 0], "size": [W, H], "stretch": True,
            "image": {"color": color, "alpha": alpha, "raycast": True},
            "button": {"interactable": True}}


def scroll_list(scr_name, pos, size, content_children, viewport="trs_Viewport",
                content="trs_Content", content_height=None):
    """scr_ > trs_Viewport > trs_Content (or without the viewport when viewport is None)."""
    ch = content_height or size[1]
    content_node = grp(content, (0, (size[1] - ch) / 2), (size[0], ch), content_children)
    if viewport:
        inner = [grp(viewport, (0, 0), size, [content_node])]
        path = viewport + "/" + content
    else:
        inner = [content_node]
        path = content
    return node(scr_name, pos, size, inner, image={"color": PANEL_DARK, "raycast": True},
                scroll={"content": path, "vertical": True})


def root(name, children):
    return {"name": name, "pos": [0, 0], "size": [W, H], "stretch": True, "children": children}


def back_button(pos=(-440, 860)):
    return btn("btn_back", pos, (160, 120), BLUE_DARK, label="<")


def title(name, text="", pos=(0, 860)):
    return txt(name, pos, (640, 120), text, font=56)


def portrait(name, pos, size=(160, 160), children=None, button=False, frame=None):
    """A portrait image with an optional frame child."""
    kids = list(children or [])
    if frame:
        kids.append(img(frame, (0, 0), (size[0] + 20, size[1] + 20), WHITE, alpha=0.9))
    if button:
        return btn(name, pos, size, WHITE, kids)
    return img(name, pos, size, WHITE, kids)


# ------------------------------------------------------------------ canvases
def canvas(name, order):
    # Canvases are scene roots drawn in root order; ViewManager loads them Bg first, so each
    # later layer draws above the earlier ones. `order` only documents that here.
    del order
    return {"name": name, "pos": [0, 0], "size": [W, H]}


CANVASES = {
    "CanvasBg": canvas("CanvasBg", 0),
    "CanvasMain": canvas("CanvasMain", 1),
    "CanvasPopup": canvas("CanvasPopup", 2),
    "CanvasMessage": canvas("CanvasMessage", 3),
    "CanvasTips": canvas("CanvasTips", 4),
}
