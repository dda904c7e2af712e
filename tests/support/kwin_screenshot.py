#!/usr/bin/env python3
"""Screenshot of one KWin output through org.kde.KWin.ScreenShot2: kwin_screenshot.py OUTPUT FILE.
Writes FILE as raw BGRA rows and prints "WIDTH HEIGHT". KWin answers only a caller whose executable
a desktop file names with X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2."""
import os
import sys

import dbus

bus = dbus.SessionBus()
shot = dbus.Interface(bus.get_object('org.kde.KWin', '/org/kde/KWin/ScreenShot2'),
                      'org.kde.KWin.ScreenShot2')
read_end, write_end = os.pipe()
meta = shot.CaptureScreen(sys.argv[1], {'native-resolution': True}, dbus.types.UnixFd(write_end))
os.close(write_end)
data = bytearray()
while True:
    chunk = os.read(read_end, 1 << 20)
    if not chunk:
        break
    data += chunk
width, height, stride = int(meta['width']), int(meta['height']), int(meta['stride'])
with open(sys.argv[2], 'wb') as out:
    for y in range(height):
        out.write(data[y * stride:y * stride + width * 4])
print(width, height)
