#!/usr/bin/env python3
"""Writes the main window form (mainwindow.ui) from the tables below.

The form is large and very regular: two input pages built alike, ten block
panels and twenty equaliser filter panels. The tables hold the object names
and the values that differ between them; the builder functions turn them into
the widget tree. Before writing, the tree is counted by class and checked
against the expected totals, so a slip in a table cannot go unnoticed.

Usage: gen_form.py [output]   (default: mainwindow.ui beside this script)
"""

import os
import sys
import xml.etree.ElementTree as ET

UNBOUNDED = 16777215

# ---------------------------------------------------------------------------
# Style sheets

PAGE_SHEET = (
    "/* QPushButton 样式 */\n"
    "QPushButton {\n"
    "    background-color: #f0f0f0; /* 按钮的背景色 */\n"
    "    border: 1px solid #d0d0d0; /* 按钮的边框 */\n"
    "    border-radius: 5px; /* 按钮的圆角 */\n"
    "    padding: 5px; /* 按钮的内边距 */\n"
    "    font-size: 12px; /* 按钮字体大小 */\n"
    "    font-family: Arial; /* 统一设置为 Arial 字体 */\n"
    "}\n"
    "\n"
    "QPushButton:hover {\n"
    "    background-color: #ffa500; /* 鼠标悬停时的背景色 */\n"
    "    border: 1px solid #c0c0c0; /* 鼠标悬停时的边框色 */\n"
    "}\n"
    "\n"
    "QPushButton:pressed {\n"
    "    background-color: #ffa500; /* 按下按钮时的背景色 */\n"
    "    border: 1px solid #a0a0a0; /* 按下按钮时的边框色 */\n"
    "}\n"
    "\n"
    "/* ComboBox 样式 */\n"
    "@SELECTOR@{\n"
    "    background-color: #FFFFFF;\n"
    "    border: 1px solid #CCCCCC;\n"
    "    border-radius: 3px;\n"
    "    padding: 2px 10px;\n"
    "    color: #333333;\n"
    "    font-family: Arial; /* 统一设置为 Arial 字体 */\n"
    "    font-size: 12px; /* 字体大小 */\n"
    "}\n"
)

ORANGE_LABEL_SHEET = (
    "QLabel {\n"
    "    background-color: orange; /* 橘色背景 */\n"
    "    border-radius: 10px; /* 圆角大小 */\n"
    "    padding: 10px; /* 内边距 */\n"
    "}"
)

RESIZABLE_LABEL_SHEET = (
    "QLabel {\n"
    "    background-color: orange; /* 橘色背景 */\n"
    "    border-radius: 10px; /* 圆角大小 */\n"
    "    padding: 10px; /* 内边距 */\n"
    "    font-size: 11px; /* 字体大小设置为 8px */\n"
    "}\n"
)

ARROW_SHEET = "border-image: url(:/image/next2.png);"

STRIP_BOX_SHEET = (
    "QGroupBox {\n"
    "    background-color: rgb(210, 210, 210); /* 设置背景为浅灰色 */\n"
    "    border: 2px solid rgb(210, 210, 210); /* 设置边框颜色为浅灰色 */\n"
    "}\n"
)

BLOCK_LABEL_SHEET = (
    "QLabel {\n"
    "    background-color: #92d050; /* 橘色背景 */\n"
    "    border-radius: 10px; /* 圆角大小 */\n"
    "    padding: 10px; /* 内边距 */\n"
    "}"
)

BRACKET_SHEET = "border-image: url(:/image/4xlast.png);"


def dark_panel_sheet(name):
    return ("QWidget#%s { \t\n"
            "\tbackground-color: rgb(64, 65, 66);\n"
            "    border-radius: 10px; /* 设置四边圆角，数值可根据需要调整 */\n"
            "}\n" % name)


BLOCK_PANEL_SHEET = ("QWidget { \n"
                     "     background-color: #D3D3D3;    \n"
                     "     border-radius: 8px; \n"
                     "}")

# Same text as the resource :/qss/verticalSlider_able.qss, with LF line ends.
VERTICAL_SLIDER_SHEET = (
    "QSlider \n"
    "{\n"
    "\tbackground-color:#d3d3d3;\n"
    "\tpadding-top: 0px;  /*上面端点离顶部的距离*/\n"
    "\tpadding-bottom: 2px;\n"
    "\tborder-radius:4px; /*外边框矩形倒角*/\n"
    "}\n"
    " \n"
    "QSlider::add-page:vertical \n"
    "{\n"
    "\tbackground-color: #92d050;\n"
    "\twidth:5px;\n"
    "\tborder-radius: 4px;\n"
    "}\n"
    " \n"
    "QSlider::sub-page:vertical \n"
    "{\n"
    "\tbackground-color: #ffffff;\n"
    "\twidth:5px;\n"
    "\tborder-radius: 4px;\n"
    "}\n"
    " \n"
    "QSlider::groove:vertical \n"
    "{\n"
    "\tbackground:transparent;\n"
    "\twidth:8px;\n"
    "}\n"
    " \n"
    "QSlider::handle:vertical    \n"
    "{\n"
    "\theight: 14px;  \n"
    "\twidth: 6px;\n"
    "\tmargin: 0px -3px 0px -3px;\n"
    "\tborder-radius: 7px;\n"
    "\tbackground: #00b050;\n"
    "}"
)

HORIZONTAL_SLIDER_SHEET = (
    "QSlider::groove:horizontal {  \n"
    "\tbackground:transparent;\n"
    "\theight: 10px;  \n"
    "\tborder-radius: 4px;  \n"
    "}  \n"
    "  \n"
    "QSlider::sub-page:horizontal {  \n"
    "background:#92d050;  \n"
    "border: 1px solid #ffffff;  \n"
    "height: 10px;  \n"
    "border-radius: 4px;  \n"
    "}  \n"
    "  \n"
    "QSlider::add-page:horizontal {  \n"
    "background: #fff;  \n"
    "border: 1px solid #ffffff;  \n"
    "height: 10px;  \n"
    "border-radius: 4px;  \n"
    "}  \n"
    "  \n"
    "QSlider::handle:horizontal {  \n"
    "background:#00b050;;  \n"
    "border: 1px solid #00b050;;  \n"
    "width: 13px;  \n"
    "margin-top: -2px;  \n"
    "margin-bottom: -2px;  \n"
    "border-radius: 7px;  \n"
    "}  "
)

EQ_AREA_SHEET = ("QWidget { \n"
                 "     background-color: #f2f2f2;    \n"
                 "     border-radius: 10px; \n"
                 "}")

FILTER_PANEL_SHEET = ("QWidget{ \n"
                      "     background-color: #D3D3D3;    \n"
                      "     border-radius: 8px; \n"
                      "}")

TYPE_BOX_SHEET = "background-color: rgb(242, 242, 242);\nborder-radius: 0px;"

PREGAIN_ROW_SHEET = "background-color: rgb(211, 211, 211);"

# ---------------------------------------------------------------------------
# Property values


class Font:
    def __init__(self, family, size=None, italic=None, bold=None):
        self.family, self.size, self.italic, self.bold = family, size, italic, bold


ARIAL = Font("Arial")
ARIAL11 = Font("Arial", 11)
CALIBRI = Font("Calibri")
ARIAL_HEBREW = Font("Arial Hebrew")

CENTRED = "Qt::AlignCenter"
LEFT = "Qt::AlignLeading|Qt::AlignLeft|Qt::AlignVCenter"
RIGHT = "Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter"
TOP_CENTRED = "Qt::AlignHCenter|Qt::AlignTop"


class Tr(str):
    """A text that goes through translation."""


class NoTr(str):
    """A string that stays untranslated (style sheets)."""


class Empty(str):
    """An empty text, set without translation."""


class Size(tuple):
    pass


class Enum(str):
    pass


class Set(str):
    pass


class Pixmap(str):
    pass


class Icon(str):
    pass


class Rect(tuple):
    pass


class Policy(tuple):
    pass


# Qt's property order of the classes in the form (QWidget's first, then the
# class's own); uic writes properties in the order of the XML.
PROPERTY_ORDER = [
    "geometry", "sizePolicy", "minimumSize", "maximumSize", "sizeIncrement", "font",
    "windowTitle", "windowIcon", "layoutDirection", "styleSheet", "title", "text",
    "textFormat", "pixmap", "scaledContents", "alignment", "checked", "value",
    "orientation", "widgetResizable", "currentIndex", "nativeMenuBar",
]

# ---------------------------------------------------------------------------
# Tree model


class Widget:
    def __init__(self, cls, name, **props):
        self.cls, self.name = cls, name
        self.props = dict(props)
        self.layout = None
        self.children = []  # widgets that are not layout items (menus)
        self.actions = []  # addaction entries

    def set(self, **props):
        self.props.update(props)
        return self


class Layout:
    def __init__(self, cls, items, spacing=None, margins=None, stretch=None, hspacing=None,
                 vspacing=None):
        self.cls = cls
        self.items = items  # (child, attrs) pairs; attrs for grid cells
        self.spacing, self.margins, self.stretch = spacing, margins, stretch
        self.hspacing, self.vspacing = hspacing, vspacing
        self.name = None


class Spacer:
    def __init__(self, width=40, height=20):
        self.width, self.height = width, height
        self.name = None


def hbox(*items, **kw):
    return Layout("QHBoxLayout", [(i, None) for i in items], **kw)


def vbox(*items, **kw):
    return Layout("QVBoxLayout", [(i, None) for i in items], **kw)


def grid(cells, **kw):
    return Layout("QGridLayout", cells, **kw)


def with_layout(widget, layout):
    widget.layout = layout
    return widget


def centred_row(widget, **kw):
    return hbox(Spacer(), widget, Spacer(), spacing=0, **kw)


def label(name, text=None, cls="QLabel", **props):
    w = Widget(cls, name, **props)
    if text is not None:
        w.props["text"] = text if isinstance(text, Empty) else Tr(text)
    return w


def size(w, h):
    return Size((w, h))


# Caption labels and layouts get generated names; these must not collide with
# the names the rest of the program uses, which are all given explicitly.
class Names:
    def __init__(self):
        self.used = set()
        self.counters = {}

    def fresh(self, base):
        n = self.counters.get(base, 0)
        while True:
            n += 1
            candidate = base if n == 1 else "%s_%d" % (base, n)
            if candidate not in self.used:
                break
        self.counters[base] = n
        self.used.add(candidate)
        return candidate


CAPTION = "<caption>"  # placeholder name of a caption label

# ---------------------------------------------------------------------------
# The pages


class Page:
    """What differs between the LINE IN page and the MIC IN page."""


LINE = Page()
LINE.key = "line"
LINE.page, LINE.scroll, LINE.content = "page_7", "scrollArea_4", "scrollAreaWidgetContents_2"
LINE.content_geometry = Rect((0, 0, 1311, 796))
LINE.content_font = ARIAL
LINE.selector = "#preset_comboBox_line"
LINE.preset = dict(add="ad_preset_2", delete="ed_preset_2", box="preset_comboBox_line",
                   save="save_pushButton", set="pushButton_set_6", read="pushButton_read_6",
                   default="pushButton_default_6", logo="label_616")
LINE.strip = dict(
    line_in="label_line_in_23", mic_in="label_line_in_24", arrows_in=("next_arrow_63",
                                                                     "next_arrow_64"),
    line_box="Line2_groupBox",
    line_labels=["label_line2_noisegate", "label_line2_pregain", "label_line2_reverb",
                 "label_line2_eq", "label_line2_3d", "label_line2_gain"],
    line_arrows=["next_arrow_%d" % n for n in range(65, 70)],
    mic_box="mic2_groupBox",
    mic_labels=["label_mic2_noisegate", "label_mic2_pregain", "label_mic2_chorus",
                "label_mic2_reverb", "label_mic2_eq", "label_mic2_gain"],
    mic_arrows=["next_arrow_%d" % n for n in range(70, 75)],
    bracket="label_617", usb="label_line_in_25", line_out="label_line_in_26")
LINE.dark, LINE.row, LINE.eq = "widget", "widget_1", "widget_2"

MIC = Page()
MIC.key = "mic"
MIC.page, MIC.scroll, MIC.content = "page_8", "scrollArea", "scrollAreaWidgetContents"
MIC.content_geometry = Rect((0, -4, 1311, 796))
MIC.content_font = None
MIC.selector = "#preset_comboBox_line2 "
MIC.preset = dict(add="ad_preset", delete="ed_preset", box="preset_comboBox_line2",
                  save="save_pushButton2", set="pushButton_set", read="pushButton_read",
                  default="pushButton_default", logo="label_493")
MIC.strip = dict(
    line_in="label_line_in_19", mic_in="label_line_in_20", arrows_in=("next_arrow_51",
                                                                     "next_arrow_52"),
    line_box="Line_groupBox",
    line_labels=["label_line_noisegate", "label_line_pregain", "label_line_reverb",
                 "label_line_eq", "label_line_3d", "label_line_gain"],
    line_arrows=["next_arrow_%d" % n for n in range(53, 58)],
    mic_box="mic_groupBox",
    mic_labels=["label_mic_noisegate", "label_mic_pregain", "label_mic_chorus",
                "label_mic_reverb", "label_mic_eq", "label_mic_gain"],
    mic_arrows=["next_arrow_%d" % n for n in range(58, 63)],
    bracket="label_494", usb="label_line_in_21", line_out="label_line_in_22")
MIC.dark, MIC.row, MIC.eq = "widget_3", "widget2_1", "widget2_2"

CHAIN_TEXTS = {
    "noisegate": "Noise Gate", "pregain": "Pregain", "reverb": "Reverb", "eq": "EQ",
    "3d": "3D", "gain": "Gain", "chorus": "Chorus",
}

# Fonts of the strip's block labels that are not plain Arial 11.
STRIP_FONTS = {
    "label_line2_noisegate": Font("Arial Hebrew", 11),
    "label_mic_noisegate": Font("Arial Hebrew", 11),
    "label_line_reverb": Font("Arial", 11, italic=True),
    "label_line_eq": Font("AppleMyungjo", 11),
}


def preset_bar(p):
    n = p.preset
    add = Widget("QPushButton", n["add"], minimumSize=size(30, 0),
                 maximumSize=size(30, UNBOUNDED), text=Tr("+"))
    if p is LINE:
        delete = Widget("QPushButton", n["delete"], minimumSize=size(30, 0),
                        maximumSize=size(20, UNBOUNDED), text=Tr("-"))
    else:
        delete = Widget("QPushButton", n["delete"], maximumSize=size(30, UNBOUNDED),
                        text=Tr("-"))
    box = Widget("QComboBox", n["box"], minimumSize=size(150, 0))
    save = Widget("QPushButton", n["save"], minimumSize=size(75, 0), text=Tr("Save"))
    buttons = [Widget("QPushButton", n[key], minimumSize=size(75, 0), font=ARIAL, text=Tr(text))
               for key, text in (("set", "Set"), ("read", "Read"), ("default", "Default"))]
    logo = label(n["logo"], Empty(), pixmap=Pixmap(":/image/label.png"), alignment=Set(RIGHT))
    return hbox(vbox(add, delete, spacing=0), box, save, *buttons, Spacer(), logo, spacing=0)


def strip_text_label(name, text, minimum, maximum, font, sheet, cls="QLabel", **extra):
    return label(name, text, cls=cls, minimumSize=minimum, maximumSize=maximum, font=font,
                 styleSheet=NoTr(sheet), alignment=Set(CENTRED), **extra)


def arrow(name):
    return Widget("QLabel", name, minimumSize=size(35, 15 if name == "next_arrow_51" else 0),
                  maximumSize=size(70, 15), styleSheet=NoTr(ARROW_SHEET),
                  scaledContents=True)


def strip_box(p, box, names, arrows, chain):
    block_max_height = 60 if p is LINE else 50
    items = []
    for i, name in enumerate(names):
        role = chain[i]
        if role == "noisegate":
            minimum = size(80, 30)
        elif role == "pregain":
            minimum = size(60, 35)
        else:
            minimum = size(60, 30)
        if name in ("label_line_gain", "label_mic_gain"):
            maximum = size(UNBOUNDED, 50)
        else:
            maximum = size(100, block_max_height)
        w = label(name, CHAIN_TEXTS[role], minimumSize=minimum, maximumSize=maximum,
                  font=STRIP_FONTS.get(name, ARIAL11), styleSheet=NoTr(BLOCK_LABEL_SHEET),
                  alignment=Set(CENTRED))
        if name == "label_line_3d":
            w.props["textFormat"] = Enum("Qt::AutoText")
        items.append(w)
        if i < len(arrows):
            items.append(arrow(arrows[i]))
    g = Widget("QGroupBox", box, styleSheet=NoTr(STRIP_BOX_SHEET), title=Empty())
    return with_layout(g, hbox(*items, spacing=0, margins=(0, 6, 0, 6)))


def input_policy():
    return Policy(("Expanding", "Expanding"))


def strip(p):
    s = p.strip
    line_in = strip_text_label(s["line_in"], "LINE IN", size(60, 30), size(100, 50), ARIAL11,
                               ORANGE_LABEL_SHEET, sizePolicy=input_policy())
    if p is LINE:
        line_in.props["sizeIncrement"] = size(0, 0)
        mic_in = strip_text_label(s["mic_in"], "MIC IN ", size(60, 30), size(100, 50), ARIAL,
                                  RESIZABLE_LABEL_SHEET, cls="ResizableLabel",
                                  sizePolicy=input_policy())
    else:
        mic_in = strip_text_label(s["mic_in"], "MIC IN ", size(60, 30), size(100, 50), ARIAL11,
                                  ORANGE_LABEL_SHEET, sizePolicy=input_policy())
    in_column = vbox(hbox(line_in, arrow(s["arrows_in"][0]), spacing=0, margins=(-1, -1, -1, 3),
                          stretch=(2, 1)),
                     hbox(mic_in, arrow(s["arrows_in"][1]), spacing=0, stretch=(2, 1)),
                     spacing=0, margins=(40, -1, -1, 0) if p is LINE else (40, -1, -1, -1))
    boxes = vbox(strip_box(p, s["line_box"], s["line_labels"], s["line_arrows"],
                           ["noisegate", "pregain", "reverb", "eq", "3d", "gain"]),
                 strip_box(p, s["mic_box"], s["mic_labels"], s["mic_arrows"],
                           ["noisegate", "pregain", "chorus", "reverb", "eq", "gain"]),
                 spacing=3)
    bracket = label(s["bracket"], Empty(), minimumSize=size(100, 0),
                    maximumSize=size(100, UNBOUNDED), styleSheet=NoTr(BRACKET_SHEET))
    if p is MIC:
        bracket.set(scaledContents=False, alignment=Set(CENTRED))
    out_max_height = 60 if p is LINE else 50
    out_font = ARIAL11 if p is LINE else Font("Arial", 11, bold=False)
    usb = strip_text_label(s["usb"], "USB\nAudio", size(60, 30), size(100, out_max_height),
                           out_font, ORANGE_LABEL_SHEET)
    line_out = strip_text_label(s["line_out"], "Line OUT", size(80, 30),
                                size(100, out_max_height), out_font, ORANGE_LABEL_SHEET)
    row_stretch = (2,) if p is MIC else None
    outputs = hbox(vbox(bracket, spacing=0),
                   vbox(hbox(usb, spacing=0, margins=(-1, 0, 0, 0), stretch=row_stretch),
                        hbox(line_out, spacing=0, margins=(-1, 0, 0, 0), stretch=row_stretch),
                        spacing=6),
                   spacing=0, stretch=(2, 1))
    return hbox(Spacer(), in_column, boxes, outputs, Spacer(), spacing=0,
                margins=(-1, -1, -1, 0) if p is MIC else None, stretch=(2, 1, 4, 1, 2))


# ---- effect row ------------------------------------------------------------


class Param:
    def __init__(self, slider, caption, placeholder, value_label=None, caption_min=None,
                 slider_min=(0, 0), slider_max=None, value=0, label_font=ARIAL,
                 caption_font=ARIAL, pregain=False):
        self.slider, self.caption, self.placeholder = slider, caption, placeholder
        self.value_label = value_label or slider + "_label"
        self.caption_min, self.slider_min, self.slider_max = caption_min, slider_min, slider_max
        self.value, self.label_font, self.caption_font = value, label_font, caption_font
        self.pregain = pregain


class Block:
    def __init__(self, panel, title_label, title, layout, enable, params, mute=None,
                 enable_margins=None, enable_centred=False, param_margins=None,
                 panel_props=None, first_column_wrapped=False, enable_extra_spacer=False):
        self.panel, self.title_label, self.title = panel, title_label, title
        self.layout = layout  # ("v", spacing) or ("grid", spacing) / ("grid", h, v)
        self.enable, self.params, self.mute = enable, params, mute
        self.enable_margins, self.enable_centred = enable_margins, enable_centred
        self.param_margins = param_margins
        self.panel_props = panel_props or {}
        self.first_column_wrapped = first_column_wrapped
        self.enable_extra_spacer = enable_extra_spacer


def noise_gate_params(prefix, mic):
    def smin(name):
        if not mic or name.endswith("_1_3"):
            return (0, 0)
        return (20, 0)

    rows = [("Threshold", "10dB"), ("Ratio", "50%"), ("Attack", "125ms"), ("Release", "125ms")]
    out = []
    for i, (caption, placeholder) in enumerate(rows, 1):
        name = "%s_1_%d" % (prefix, i)
        out.append(Param(name, caption, placeholder, caption_min=None if i == 1 else (55, 0),
                         slider_min=smin(name),
                         slider_max=(UNBOUNDED, UNBOUNDED) if mic and i == 1 else None))
    return out


REVERB_ROWS = [("Dry", "50%"), ("Wet", "100%"), ("Width", "100%"), ("Room", "50%"),
               ("Damping", "50%")]

LINE_BLOCKS = [
    Block("widget_88", "label_618", "Noise Gate", ("v", 0), "checkBox_line2_1",
          noise_gate_params("verticalSlider_line2", False), enable_margins=(-1, -1, -1, 23),
          param_margins=(-1, -1, -1, 0),
          panel_props=dict(sizePolicy=Policy(("Preferred", "Preferred")))),
    Block("widget_89", "label_627", "Pregain", ("v", 0), "checkBox_line2_2",
          [Param("verticalSlider_line2_2_1", "Volume", "5.02dB", value=10, pregain=True)],
          mute="line_pregain_mute", enable_centred=True,
          panel_props=dict(minimumSize=size(0, 0))),
    Block("widget_90", "label_630", "Reverb", ("grid", 0), "checkBox_line2_3",
          [Param("verticalSlider_line2_3_%d" % i, caption, placeholder, caption_min=(47, 0),
                 label_font=ARIAL if i == 1 else CALIBRI,
                 caption_font=CALIBRI if i >= 4 else ARIAL)
           for i, (caption, placeholder) in enumerate(REVERB_ROWS, 1)],
          enable_margins=(-1, -1, -1, 25)),
    Block("widget_91", "label_641", "3D", ("grid", 5, 0), "checkBox_line2_4",
          [Param("verticalSlider_line2_4_1", "Intensity", "5.02dB")], enable_centred=True,
          enable_margins=(-1, -1, -1, 23)),
    Block("widget_92", "label_644", "Gain", ("v", 0), "checkBox_line2_5",
          [Param("verticalSlider_line2_5_1", "Volume", "-50dB")], mute="line_gain_mute",
          enable_centred=True, param_margins=(-1, 2, -1, -1)),
]

CHORUS_ROWS = [("Dry", "5.02dB"), ("Wet", "5.02dB"), ("Delay", "5.02dB"), ("Rate", "5.02dB"),
               ("Depth", "24ms"), ("Feedback", "5.02dB")]

MIC_BLOCKS = [
    Block("widget_70", "label_495", "Noise Gate", ("v", 3), "checkBox_line_1",
          noise_gate_params("verticalSlider_line", True), enable_margins=(-1, -1, -1, 23),
          param_margins=(-1, -1, -1, 0)),
    Block("widget_71", "label_504", "Pregain", ("v", 3), "checkBox_line_2",
          [Param("verticalSlider_line_2_1", "Volume", "5.02dB", slider_min=(20, 0),
                 pregain=True)],
          mute="mic_pregain_mute", enable_centred=True,
          panel_props=dict(minimumSize=size(0, 80))),
    Block("widget_73", "label_518", "Chorus", ("v", 3), "checkBox_line_3",
          [Param("verticalSlider_line_3_%d" % i, caption, placeholder, slider_min=(20, 0))
           for i, (caption, placeholder) in enumerate(CHORUS_ROWS, 1)],
          enable_margins=(-1, -1, -1, 23), first_column_wrapped=True),
    Block("widget_72", "label_507", "Reverb", ("grid", 0), "checkBox_line_4",
          [Param("verticalSlider_line_4_%s" % ("22" if i == 2 else i), caption, placeholder,
                 value_label="verticalSlider_line_4_2_label" if i == 2 else None,
                 caption_min=(47, 0), slider_min=(20, 0))
           for i, (caption, placeholder) in enumerate(REVERB_ROWS, 1)],
          enable_margins=(-1, -1, -1, 25)),
    Block("widget_74", "label_521", "Gain", ("grid", 0), "checkBox_line_5",
          [Param("verticalSlider_line_5_1", "Volume", "-50dB", slider_min=(20, 0))],
          mute="mic_gain_mute", enable_centred=True, param_margins=(-1, 2, -1, -1),
          enable_extra_spacer=True),
]


def vertical_slider(name, minimum, maximum=None, value=0):
    w = Widget("CustomSlider", name, minimumSize=size(*minimum),
               layoutDirection=Enum("Qt::LeftToRight"),
               styleSheet=NoTr(VERTICAL_SLIDER_SHEET), value=value,
               orientation=Enum("Qt::Vertical"))
    if maximum:
        w.props["maximumSize"] = size(*maximum)
    return w


def caption(text, font=ARIAL, minimum=None, maximum=None, alignment=CENTRED):
    w = label(CAPTION, text, font=font)
    if alignment:
        w.props["alignment"] = Set(alignment)
    if minimum:
        w.props["minimumSize"] = size(*minimum)
    if maximum:
        w.props["maximumSize"] = size(*maximum)
    return w


def value_label(name, text, font=ARIAL, minimum=None):
    w = label(name, text, font=font, alignment=Set(CENTRED))
    if minimum:
        w.props["minimumSize"] = size(*minimum)
    return w


def parameter_column(prm, slider_row_margins=None):
    slider = vertical_slider(prm.slider, prm.slider_min, prm.slider_max, prm.value)
    if prm.pregain:
        row = hbox(Spacer(), slider, Spacer(), spacing=6, margins=(-1, 2, -1, 0))
    else:
        row = hbox(Spacer(), slider, Spacer(), spacing=0, margins=slider_row_margins)
    return vbox(value_label(prm.value_label, prm.placeholder, prm.label_font), row,
                caption(prm.caption, prm.caption_font, prm.caption_min), spacing=0)


def block_panel(b):
    title = centred_row(label(b.title_label, b.title, font=ARIAL))
    enable = Widget("QCheckBox", b.enable, font=ARIAL, text=Tr("Enable"), checked=True)
    if b.enable_centred:
        spacers = [Spacer(), enable, Spacer()] + ([Spacer()] if b.enable_extra_spacer else [])
        enable_row = hbox(*spacers, spacing=0, margins=b.enable_margins)
    else:
        enable_row = hbox(enable, Spacer(), spacing=0, margins=b.enable_margins)
    rows = [title, enable_row]
    if b.mute:
        rows.append(centred_row(Widget("QCheckBox", b.mute, font=ARIAL, text=Tr("Mute"))))
    columns = [parameter_column(prm) for prm in b.params]
    if len(columns) == 1:
        param_row = hbox(hbox(columns[0], spacing=0), spacing=0, margins=b.param_margins,
                         stretch=(1,))
    else:
        if b.first_column_wrapped:
            columns[0] = hbox(columns[0], spacing=0)
        param_row = hbox(*columns, spacing=0, margins=b.param_margins)
    rows.append(param_row)
    if b.layout[0] == "v":
        layout = vbox(*rows, spacing=b.layout[1], margins=(5, 0, 5, 0))
    else:
        cells = [(row, dict(row=str(i), column="0")) for i, row in enumerate(rows)]
        if len(b.layout) == 2:
            layout = grid(cells, spacing=b.layout[1], margins=(5, 0, 5, 0))
        else:
            layout = grid(cells, hspacing=b.layout[1], vspacing=b.layout[2],
                          margins=(5, 0, 5, 0))
    w = Widget("QWidget", b.panel, styleSheet=NoTr(BLOCK_PANEL_SHEET), **b.panel_props)
    return with_layout(w, layout)


def effect_row(p):
    if p is LINE:
        panels = [block_panel(b) for b in LINE_BLOCKS]
        items = [Spacer(21, 20)] + panels[:4] + [Spacer(), panels[4], Spacer()]
        layout = hbox(*items, margins=(135, 3, 135, 0))
        w = Widget("QWidget", p.row, minimumSize=size(0, 150), styleSheet=NoTr(""))
    else:
        panels = [block_panel(b) for b in MIC_BLOCKS]
        layout = hbox(Spacer(), *panels, Spacer(), margins=(-1, 3, -1, 0),
                      stretch=(1, 4, 1, 6, 5, 1, 1))
        w = Widget("QWidget", p.row, minimumSize=size(0, 150),
                   styleSheet=NoTr(dark_panel_sheet("widget_3")))
    return with_layout(w, layout)


# ---- equaliser -----------------------------------------------------------

LINE_FILTER_PANELS = ["widget_101", "widget_98", "widget_102", "widget_99", "widget_94",
                      "widget_95", "widget_100", "widget_97", "widget_103", "widget_96"]
MIC_FILTER_PANELS = ["widget_83", "widget_80", "widget_84", "widget_81", "widget_76",
                     "widget_77", "widget_82", "widget_79", "widget_85", "widget_78"]
FILTER_ORDER = [5, 6, 10, 8, 2, 4, 7, 1, 3, 9]


def filter_slider_sizes(p, n):
    """Minimum sizes of the coarse, fine, Q and gain sliders of filter n."""
    if p is LINE:
        if n == 1:
            coarse, fine = (22, 62), (22, 58)
        elif n <= 5:
            coarse = fine = (22, 58)
        else:
            coarse = fine = (22, 59)
        qg = (20, 62) if n <= 5 else (20, 63)
        return coarse, fine, qg, qg
    q = (22, 0) if n == 7 else (20, 0)
    g = (0, 0) if n == 3 else (20, 0)
    return (22, 0), (22, 0), q, g


def filter_fonts(p, n):
    """Fonts of a filter panel's objects that differ from Arial."""
    f = {}
    if p is LINE and n == 2:
        f.update(enable=CALIBRI, type=CALIBRI, values=CALIBRI)
    if p is MIC and n in (6, 8):
        f.update(qf=CALIBRI, gain=CALIBRI)
    if p is LINE and n == 9:
        f.update(qf=ARIAL_HEBREW)
    if p is MIC and n == 9:
        f.update(coarse=ARIAL_HEBREW)
    return f


def filter_panel(p, n):
    line = p is LINE
    prefix = ("checkBox2_F1_%d" if line else "checkBox_F1_%d") % n
    box_name = ("comboBox2_F1_%d" if line else "comboBox_F1_%d") % n
    fonts = filter_fonts(p, n)
    values_font = fonts.get("values", ARIAL)
    coarse_min, fine_min, q_min, gain_min = filter_slider_sizes(p, n)

    enable = Widget("QCheckBox", prefix, font=fonts.get("enable", ARIAL),
                    text=Tr("Enable F%d" % n), checked=True)
    if line and n == 6:
        enable_row = hbox(enable, Spacer(), margins=(0, 0, -1, 0))
    elif n == 6:
        enable_row = hbox(enable, Spacer(), margins=(-1, -1, -1, 0))
    else:
        enable_row = hbox(enable, Spacer(), spacing=0, margins=(-1, -1, -1, 0))

    if n == 1:
        type_font = Font("Arial", 18) if line else Font("Arial", 13)
    else:
        type_font = ARIAL
    type_box = Widget("comboboxnowheel", box_name, font=type_font,
                      styleSheet=NoTr(TYPE_BOX_SHEET))
    if not line and n == 1:
        type_box.props["minimumSize"] = size(18, 0)
    type_row = hbox(caption("Type:", fonts.get("type", ARIAL), alignment=LEFT), type_box,
                    Spacer(), spacing=0, stretch=(1, 5, 2))

    coarse = vertical_slider(prefix + "_1", coarse_min)
    fine = vertical_slider(prefix + "_2", fine_min)
    pair_row = hbox(hbox(Spacer(), coarse, spacing=0, margins=(-1, -1, 10, -1)),
                    hbox(fine, Spacer(), spacing=0, margins=(10, -1, -1, -1)), spacing=0,
                    margins=(-1, -1, 0, -1) if (not line and n == 2) else None)
    coarse_caption = caption("Coarse", fonts.get("coarse", ARIAL),
                             (47, 0) if (not line and n == 1) else (45, 0),
                             (UNBOUNDED, UNBOUNDED) if n == 1 else None)
    fine_caption = caption("Fine", ARIAL, (40, 0))
    freq_column = vbox(value_label(prefix + "_1_label", "955Hz", values_font), pair_row,
                       hbox(Spacer(), coarse_caption, fine_caption, Spacer(), spacing=0),
                       spacing=0)

    if n == 5:
        row_margins = (-1, -1, -1, 0) if line else None
    else:
        row_margins = (-1, -1, -1, 5)
    q_label_min = (54, 0) if (not line and n == 1) else None
    q_column = vbox(value_label(prefix + "_3_label", "50%", values_font, q_label_min),
                    hbox(Spacer(), vertical_slider(prefix + "_3", q_min), Spacer(), spacing=0,
                         margins=row_margins),
                    caption("QF", fonts.get("qf", ARIAL), (50, 0),
                            (1111111, UNBOUNDED) if (not line and n == 1) else None),
                    spacing=0)
    gain_column = vbox(value_label(prefix + "_4_label", "0dB", values_font),
                       hbox(Spacer(), vertical_slider(prefix + "_4", gain_min), Spacer(),
                            spacing=0, margins=row_margins),
                       caption("Gain", fonts.get("gain", ARIAL), (50, 0)),
                       spacing=0)
    first_spacer = Spacer(44, 20) if (not line and n in (1, 2)) else Spacer()
    freq_caption_row = hbox(caption("Frequency", ARIAL, (100, 0), alignment=TOP_CENTRED),
                            first_spacer, Spacer(), spacing=0, stretch=(3, 3, 1),
                            margins=(-1, -1, 0, -1) if n == 1 else None)
    controls = vbox(hbox(freq_column, q_column, gain_column, spacing=0), freq_caption_row,
                    spacing=0)

    panel_names = LINE_FILTER_PANELS if line else MIC_FILTER_PANELS
    w = Widget("QWidget", panel_names[n - 1], styleSheet=NoTr(FILTER_PANEL_SHEET))
    if not line and n == 1:
        w.props["minimumSize"] = size(240, 0)
    margins = (-1, 0, 12, 0) if (line and n == 10) else (-1, 0, -1, 0)
    return with_layout(w, vbox(enable_row, type_row, controls, spacing=0, margins=margins))


def equaliser(p):
    line = p is LINE
    enable = Widget("QCheckBox", "checkBox_line2_6" if line else "checkBox_line_6",
                    minimumSize=size(100, 0), maximumSize=size(UNBOUNDED, UNBOUNDED),
                    font=ARIAL, text=Tr("Enable EQ"), checked=True)
    if line:
        enable.props["styleSheet"] = NoTr("")
    slider_name = "horizontalSlider_line2_6_1" if line else "horizontalSlider_line_6_1"
    slider = Widget("CustomSlider", slider_name, minimumSize=size(180, 0),
                    maximumSize=size(250, UNBOUNDED), styleSheet=NoTr(HORIZONTAL_SLIDER_SHEET),
                    orientation=Enum("Qt::Horizontal"))
    pregain = hbox(caption("Pregain", ARIAL, (60, 0), (60, UNBOUNDED), alignment=None), slider,
                   label(slider_name + "_label", "0dB", font=ARIAL, minimumSize=size(50, 0)),
                   spacing=0, stretch=(2, 8, 1) if line else None)
    row_widget = Widget("QWidget", "widget_104" if line else "widget_86",
                        maximumSize=size(UNBOUNDED, 30), styleSheet=NoTr(PREGAIN_ROW_SHEET))
    with_layout(row_widget, grid([(pregain, dict(row="0", column="0"))], margins=(6, 0, -1, 0),
                                 spacing=0 if line else None))
    eq_row = hbox(hbox(Spacer(), enable, Spacer(), spacing=6,
                       margins=None if line else (-1, -1, 0, -1)),
                  row_widget, Spacer(), spacing=6,
                  margins=(-1, 0, 0, 1) if line else (-1, 0, -1, 1), stretch=(1, 7, 8))
    cells = []
    for n in FILTER_ORDER:
        cells.append((filter_panel(p, n), dict(row=str(1 + (n - 1) // 5),
                                               column=str((n - 1) % 5))))
    cells.append((eq_row, dict(row="0", column="0", colspan="3")))
    w = Widget("QWidget", p.eq, minimumSize=size(0, 403), styleSheet=NoTr(EQ_AREA_SHEET))
    if line:
        w.props["maximumSize"] = size(UNBOUNDED, UNBOUNDED)
    return with_layout(w, grid(cells, margins=(-1, 0, -1, 6)))


def dark_panel(p):
    w = Widget("QWidget", p.dark, styleSheet=NoTr(dark_panel_sheet(p.dark)))
    if p is MIC:
        w.props["minimumSize"] = size(0, 587)
    return with_layout(w, vbox(effect_row(p), equaliser(p), stretch=(1, 2),
                               margins=(-1, 12, -1, -1) if p is MIC else None))


def page(p):
    content = Widget("ScrollAreaWidgetContents", p.content, geometry=p.content_geometry,
                     styleSheet=NoTr(PAGE_SHEET.replace("@SELECTOR@", p.selector)))
    if p.content_font:
        content.props["font"] = p.content_font
    with_layout(content, vbox(preset_bar(p), strip(p), dark_panel(p)))
    scroll = Widget("QScrollArea", p.scroll, widgetResizable=True)
    scroll.children.append(content)
    return with_layout(Widget("QWidget", p.page), vbox(scroll, spacing=0))


# ---- window ----------------------------------------------------------------

ACTIONS = [("actionOpen", "Open"), ("actionSave_File", "Save File"),
           ("actionSave_File_AS", "Save File As"), ("actionExit", "Exit"),
           ("actionAbout", "About"), ("actionFactory", "Factory Reset"),
           ("actionEnglish_Manual", "English Manual"), ("actionChinese_Manual", "中文说明书")]


def window():
    win = Widget("QMainWindow", "MainWindow", geometry=Rect((0, 0, 1376, 869)),
                 minimumSize=size(500, 500), windowTitle=Tr("MainWindow"),
                 windowIcon=Icon("next.png"))
    win.actions_defined = ACTIONS
    stack = Widget("QStackedWidget", "stackedWidget", currentIndex=1)
    stack.children = [page(LINE), page(MIC)]
    central = with_layout(Widget("QWidget", "centralwidget"),
                          hbox(stack, spacing=0, margins=(-1, 0, -1, 0)))
    menubar = Widget("QMenuBar", "menubar", geometry=Rect((0, 0, 1376, 24)), nativeMenuBar=False)
    menu_file = Widget("QMenu", "menuFile", title=Tr("File"))
    menu_file.actions = ["actionOpen", "actionSave_File", "actionSave_File_AS", "actionFactory",
                         "actionExit"]
    menu_help = Widget("QMenu", "menuHelp", title=Tr("Help"))
    menu_manual = Widget("QMenu", "menuUser_Manual", title=Tr("User Manual"))
    menu_manual.actions = ["actionEnglish_Manual", "actionChinese_Manual"]
    menu_help.children = [menu_manual]
    menu_help.actions = ["menuUser_Manual", "actionAbout"]
    menu_midi = Widget("QMenu", "menuMIDI_Out", title=Tr("MIDI Devices"))
    menubar.children = [menu_file, menu_help, menu_midi]
    menubar.actions = ["menuFile", "menuMIDI_Out", "menuHelp"]
    win.children = [central, menubar, Widget("QStatusBar", "statusbar")]
    return win


# ---------------------------------------------------------------------------
# Naming, counting and writing


def walk(widget):
    """Yields every object of the tree below the window in creation order."""
    yield widget
    if widget.layout is not None:
        yield from walk_layout(widget.layout)
    for child in widget.children:
        yield from walk(child)


def walk_layout(layout):
    yield layout
    for item, _ in layout.items:
        if isinstance(item, Widget):
            yield from walk(item)
        elif isinstance(item, Layout):
            yield from walk_layout(item)
        else:
            yield item


LAYOUT_BASES = {"QHBoxLayout": "horizontalLayout", "QVBoxLayout": "verticalLayout",
                "QGridLayout": "gridLayout"}


def assign_names(win, names):
    objects = list(walk(win))
    for o in objects:
        if isinstance(o, Widget) and o.name != CAPTION:
            if o.name in names.used:
                raise SystemExit("duplicate object name: " + o.name)
            names.used.add(o.name)
    for name, _ in ACTIONS:
        if name in names.used:
            raise SystemExit("duplicate object name: " + name)
        names.used.add(name)
    for o in objects:
        if isinstance(o, Widget) and o.name == CAPTION:
            o.name = names.fresh("label")
        elif isinstance(o, Layout):
            o.name = names.fresh(LAYOUT_BASES[o.cls])
        elif isinstance(o, Spacer):
            o.name = names.fresh("horizontalSpacer")
    return objects


EXPECTED = {
    "QSpacerItem": 359, "QLabel": 311, "QHBoxLayout": 296, "QVBoxLayout": 151,
    "CustomSlider": 111, "QWidget": 41, "QCheckBox": 36, "comboboxnowheel": 20,
    "QPushButton": 12, "QAction": 8, "QGridLayout": 8, "QGroupBox": 4, "QMenu": 4,
    "QScrollArea": 2, "ScrollAreaWidgetContents": 2, "QComboBox": 2, "QStackedWidget": 1,
    "ResizableLabel": 1, "QMenuBar": 1, "QStatusBar": 1,
}
EXPECTED_TOTAL = 1371
EXPECTED_NAMED = 1012


def self_check(objects):
    counts = {}
    named = set()
    for o in objects[1:]:  # the window itself is not a form object
        cls = "QSpacerItem" if isinstance(o, Spacer) else o.cls
        counts[cls] = counts.get(cls, 0) + 1
        if not isinstance(o, Spacer):
            named.add(o.name)
    counts["QAction"] = len(ACTIONS)
    named.update(name for name, _ in ACTIONS)
    errors = []
    for cls in sorted(set(counts) | set(EXPECTED)):
        if counts.get(cls, 0) != EXPECTED.get(cls, 0):
            errors.append("%s: %d objects, expected %d" % (cls, counts.get(cls, 0),
                                                            EXPECTED.get(cls, 0)))
    total = sum(counts.values())
    if total != EXPECTED_TOTAL:
        errors.append("%d objects in all, expected %d" % (total, EXPECTED_TOTAL))
    if len(named) != EXPECTED_NAMED:
        errors.append("%d named objects, expected %d" % (len(named), EXPECTED_NAMED))
    if errors:
        raise SystemExit("form self-check failed:\n  " + "\n  ".join(errors))


def sub(parent, tag, text=None, **attrs):
    e = ET.SubElement(parent, tag, attrs)
    if text is not None:
        e.text = text
    return e


def write_value(prop, value):
    if isinstance(value, Empty):
        sub(prop, "string")
    elif isinstance(value, NoTr):
        sub(prop, "string", value, notr="true")
    elif isinstance(value, Tr):
        sub(prop, "string", value)
    elif isinstance(value, bool):
        sub(prop, "bool", "true" if value else "false")
    elif isinstance(value, int):
        sub(prop, "number", str(value))
    elif isinstance(value, Size):
        s = sub(prop, "size")
        sub(s, "width", str(value[0]))
        sub(s, "height", str(value[1]))
    elif isinstance(value, Rect):
        r = sub(prop, "rect")
        for tag, v in zip(("x", "y", "width", "height"), value):
            sub(r, tag, str(v))
    elif isinstance(value, Policy):
        p = sub(prop, "sizepolicy", hsizetype=value[0], vsizetype=value[1])
        sub(p, "horstretch", "0")
        sub(p, "verstretch", "0")
    elif isinstance(value, Set):
        sub(prop, "set", value)
    elif isinstance(value, Enum):
        sub(prop, "enum", value)
    elif isinstance(value, Pixmap):
        sub(prop, "pixmap", value)
    elif isinstance(value, Icon):
        sub(sub(prop, "iconset"), "normaloff", value)
    elif isinstance(value, Font):
        f = sub(prop, "font")
        sub(f, "family", value.family)
        if value.size is not None:
            sub(f, "pointsize", str(value.size))
        if value.italic is not None:
            sub(f, "italic", "true" if value.italic else "false")
        if value.bold is not None:
            sub(f, "bold", "true" if value.bold else "false")
    else:
        raise TypeError(repr(value))


def write_props(parent, props):
    for key in sorted(props, key=PROPERTY_ORDER.index):
        value = props[key]
        write_value(sub(parent, "property", name=key), value)


def write_widget(parent, w):
    e = sub(parent, "widget", **{"class": w.cls, "name": w.name})
    write_props(e, w.props)
    if w.cls == "QMainWindow":
        for name, text in ACTIONS:
            a = sub(e, "action", name=name)
            write_value(sub(a, "property", name="text"), Tr(text))
    if w.layout is not None:
        write_layout(e, w.layout)
    for child in w.children:
        write_widget(e, child)
    for name in w.actions:
        sub(e, "addaction", name=name)
    return e


def write_layout(parent, layout):
    attrs = {"class": layout.cls, "name": layout.name}
    if layout.stretch:
        attrs["stretch"] = ",".join(str(s) for s in layout.stretch)
    e = sub(parent, "layout", **attrs)
    if layout.spacing is not None:
        write_value(sub(e, "property", name="spacing"), layout.spacing)
    if layout.hspacing is not None:
        write_value(sub(e, "property", name="horizontalSpacing"), layout.hspacing)
    if layout.vspacing is not None:
        write_value(sub(e, "property", name="verticalSpacing"), layout.vspacing)
    # All four sides whenever one is set: uic gives an unnamed side of a
    # widget's own layout 0, not the style's default; an explicit -1 keeps it.
    if layout.margins and any(value != -1 for value in layout.margins):
        for side, value in zip(("leftMargin", "topMargin", "rightMargin", "bottomMargin"),
                               layout.margins):
            write_value(sub(e, "property", name=side), value)
    for item, cell in layout.items:
        i = sub(e, "item", **(cell or {}))
        if isinstance(item, Widget):
            write_widget(i, item)
        elif isinstance(item, Layout):
            write_layout(i, item)
        else:
            s = sub(i, "spacer", name=item.name)
            write_value(sub(s, "property", name="orientation"), Enum("Qt::Horizontal"))
            p = sub(s, "property", name="sizeHint", stdset="0")
            write_value(p, Size((item.width, item.height)))


CUSTOM_WIDGETS = [
    ("CustomSlider", "QSlider", "ui/customslider.h", False),
    ("comboboxnowheel", "QComboBox", "ui/comboboxnowheel.h", False),
    ("ResizableLabel", "QLabel", "ui/resizablelabel.h", False),
    ("ScrollAreaWidgetContents", "QWidget", "ui/scrollareawidgetcontents.h", True),
]


def build_document():
    win = window()
    objects = assign_names(win, Names())
    self_check(objects)
    ui = ET.Element("ui", version="4.0")
    sub(ui, "class", "MainWindow")
    write_widget(ui, win)
    cw = sub(ui, "customwidgets")
    for cls, base, header, container in CUSTOM_WIDGETS:
        c = sub(cw, "customwidget")
        sub(c, "class", cls)
        sub(c, "extends", base)
        sub(c, "header", header)
        if container:
            sub(c, "container", "1")
    sub(ui, "resources")
    sub(ui, "connections")
    ET.indent(ui, space=" ")
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(ui, encoding="unicode") + "\n"


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, "mainwindow.ui")
    text = build_document()
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv)
