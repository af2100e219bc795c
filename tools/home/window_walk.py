#!/usr/bin/env python3
"""Walks the home in a real window through XTest, as a player's keys and mouse would: W up to
the phone, a click on the button to answer, a click and Enter through the first lines, Enter
through the rest. The picture the game writes shows the call closed and the phone's light out.

    xvfb-run -a -s "-screen 0 1280x720x24" tools/home/window_walk.py build/totemwood /tmp/walk.png

Needs libX11 and libXtst (present wherever Xvfb is). The window must sit at the screen's top left
at 1280 x 720, which is where SDL puts it on a bare 1280 x 720 X server.
"""
import ctypes
import json
import os
import subprocess
import sys
import tempfile
import time

game, picture = sys.argv[1], sys.argv[2]
prefs = os.path.join(tempfile.mkdtemp(), "prefs.json")
with open(prefs, "w") as f:
    json.dump({"version": 1, "ints": {"Level": 1}, "floats": {}}, f)
proc = subprocess.Popen([game, "--scene", "BedRoom", "--prefs", prefs, "--screenshot-at", "22", picture])

x11 = ctypes.CDLL("libX11.so.6")
xt = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
handle = x11.XOpenDisplay(None)
if not handle:
    sys.exit("no X display")
d = ctypes.c_void_p(handle)


def key(sym, hold=0.08):
    code = x11.XKeysymToKeycode(d, x11.XStringToKeysym(sym.encode()))
    xt.XTestFakeKeyEvent(d, code, True, 0)
    x11.XFlush(d)
    time.sleep(hold)
    xt.XTestFakeKeyEvent(d, code, False, 0)
    x11.XFlush(d)


def click(x, y):
    xt.XTestFakeMotionEvent(d, -1, x, y, 0)
    x11.XFlush(d)
    time.sleep(0.05)
    xt.XTestFakeButtonEvent(d, 1, True, 0)
    x11.XFlush(d)
    time.sleep(0.08)
    xt.XTestFakeButtonEvent(d, 1, False, 0)
    x11.XFlush(d)


time.sleep(2.5)
xt.XTestFakeMotionEvent(d, -1, 900, 300, 0)  # keys go to the window under the pointer
key("w", 1.2)  # up to the phone
time.sleep(3.0)
click(1084, 624)  # the action button: answer
time.sleep(4.0)
click(900, 300)  # the next line
time.sleep(3.5)
for _ in range(6):
    key("Return")  # the rest, cut short
    time.sleep(0.4)
time.sleep(8)
proc.terminate()
proc.wait()
sys.exit(0 if os.path.exists(picture) else 1)
