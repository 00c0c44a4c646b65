#!/usr/bin/env python3
"""What the window tests need of a window manager on a bare virtual screen (Xvfb has none), through libX11.

hold-atoms: makes the atoms a window manager makes (WM_PROTOCOLS, WM_DELETE_WINDOW and the rest JUCE looks up but
    never makes), as the test programs do (tests/support/WindowManagerAtoms.h), then keeps its connection open until it
    is ended, so the screen does not reset and forget them. A program started after it lists WM_DELETE_WINDOW among its
    windows' protocols, as under a real desktop.
close WINDOW: closes the window as a window manager's close button or Alt+F4 does (ICCCM 4.2.8.1): when the window
    lists WM_DELETE_WINDOW in its WM_PROTOCOLS, a ClientMessage of type WM_PROTOCOLS holding WM_DELETE_WINDOW and the
    time is sent to it, with no event mask, for the program to answer; fails (exit code 2) when it does not list it,
    where a window manager would kill the program instead."""

import ctypes
import ctypes.util
import signal
import sys

ATOMS = ["WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
         "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"]
CLIENT_MESSAGE = 33
CURRENT_TIME = 0
NO_EVENT_MASK = 0


class ClientMessageData(ctypes.Union):
    _fields_ = [("b", ctypes.c_char * 20), ("s", ctypes.c_short * 10), ("l", ctypes.c_long * 5)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ClientMessageData)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def open_x():
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetWMProtocols.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                    ctypes.POINTER(ctypes.c_int)]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no display to open")
    return x11, display


def hold_atoms():
    x11, display = open_x()
    for name in ATOMS:
        x11.XInternAtom(display, name.encode(), 0)
    x11.XSync(display, 0)
    print("atoms made", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    signal.pause()


def close(window):
    x11, display = open_x()
    protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 1)
    delete = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 1)
    listed = ctypes.POINTER(ctypes.c_ulong)()
    count = ctypes.c_int(0)
    takes_delete = False
    if protocols and delete and x11.XGetWMProtocols(display, window, ctypes.byref(listed), ctypes.byref(count)):
        takes_delete = any(listed[i] == delete for i in range(count.value))
        x11.XFree(listed)
    if not takes_delete:
        print("window 0x%x does not take WM_DELETE_WINDOW" % window, file=sys.stderr)
        sys.exit(2)

    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = protocols
    event.xclient.format = 32
    event.xclient.data.l[0] = delete
    event.xclient.data.l[1] = CURRENT_TIME
    x11.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    if sys.argv[1:] == ["hold-atoms"]:
        hold_atoms()
    elif len(sys.argv) == 3 and sys.argv[1] == "close":
        close(int(sys.argv[2], 0))
    else:
        sys.exit("usage: window-manager.py hold-atoms | close WINDOW")
