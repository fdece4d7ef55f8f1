#!/usr/bin/python3
"""What a screen reader hears of the real program, read from the desktop's accessibility bus.

The in-process test asks Qt's QAccessible interfaces directly; Orca sees only what Qt's AT-SPI
bridge puts on the bus. This runs the program on a private X server and a private session bus
with its own accessibility bus, walks its tree with pyatspi as a screen reader does, and presses
keys to hear the events.

    ScreenReaderTest.py VELTRANA DEMO-DISC-MAKER [--collection]

With --collection the program runs on a collection of two demo discs (a folder and an image made
with genisoimage): a search is typed, narrowed and opened on its disc, and the disc's window must
show the entry.

Exit code 77 (a skip to CTest) only when the accessibility bus cannot be started at all.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(SKIP)


def poll(condition, what, seconds=15.0):
    """The condition's first true value, waited for with a bound; the bus answers late under load."""
    deadline = time.monotonic() + seconds
    while True:
        pump()
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def pump():
    pass  # replaced by the GLib main loop's iteration once pyatspi is loaded


# ---------------------------------------------------------------------------------------------
# Outside: an X server and a session bus of our own, so that nothing of the caller's desktop
# (or of a parallel test) answers, and the program's single-instance lock is ours alone.


def makeCollection(discMaker, work, env):
    """A folder of discs: one disc folder, one image in a folder of its own."""
    collection = os.path.join(work, "sammlung")
    subprocess.run([discMaker, os.path.join(collection, "heft-01")], check=True,
                   stdout=subprocess.DEVNULL, env=env)
    source = os.path.join(work, "heft-02")
    subprocess.run([discMaker, source], check=True, stdout=subprocess.DEVNULL, env=env)
    os.mkdir(os.path.join(collection, "1997"))
    subprocess.run(["genisoimage", "-quiet", "-J", "-r", "-o",
                    os.path.join(collection, "1997", "heft-02.iso"), source], check=True)
    return collection


def outside(veltrana, discMaker, mode):
    if not os.access(LAUNCHER, os.X_OK):
        skip("at-spi2-core is not installed (scripts/setup installs it)")
    if not shutil.which("dbus-run-session"):
        skip("dbus-run-session is not installed: no session bus for at-spi2-core")
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            raise SystemExit(f"FAIL: {tool} is not installed (scripts/setup installs it)")

    work = tempfile.mkdtemp(prefix="veltrana-screen-reader-")
    xvfb = None
    try:
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        makerEnv = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        if mode == "--collection":
            target = makeCollection(discMaker, work, makerEnv)
        else:
            target = os.path.join(work, "disc")
            subprocess.run([discMaker, target], check=True, stdout=subprocess.DEVNULL,
                           env=makerEnv)

        # Xvfb picks a free display itself and writes its number to the pipe. Without -noreset
        # it resets when its last client leaves (the accessibility bus launcher does, early), and
        # a program connecting just then is refused.
        readEnd, writeEnd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writeEnd), "-screen", "0", "1280x1024x24", "-noreset",
             "-nolisten", "tcp"],
            pass_fds=(writeEnd,), stderr=subprocess.DEVNULL)
        os.close(writeEnd)
        with os.fdopen(readEnd) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise AssertionError("Xvfb did not start")

        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                     "QT_QPA_PLATFORM", "QT_ACCESSIBILITY", "NO_AT_BRIDGE"):
            env.pop(name, None)
        env.update(DISPLAY=":" + display, XDG_RUNTIME_DIR=runtime, HOME=work,
                   XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_CACHE_HOME=os.path.join(work, "cache"))
        try:
            inner = subprocess.run(
                ["dbus-run-session", "--", sys.executable, __file__, "--inside", mode, veltrana,
                 target],
                env=env, stdin=subprocess.DEVNULL, timeout=90)
        except subprocess.TimeoutExpired:
            print("FAIL: the run took longer than 90 s")
            return 1
        return inner.returncode
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# Inside the session bus.


def accessibilityBusUp(launcher):
    """Whether the accessibility bus answers; None while it may still come."""
    from gi.repository import Gio, GLib

    try:
        Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
            Gio.DBusCallFlags.NO_AUTO_START, 1000, None)
        return True
    except GLib.Error:
        return False if launcher.poll() is not None else None


def inside(mode, veltrana, target):
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib

    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 15
    while (up := accessibilityBusUp(launcher)) is None and time.monotonic() < deadline:
        time.sleep(0.1)
    if not up:
        skip("at-spi2-core's accessibility bus did not start here")

    import pyatspi

    global pump
    context = GLib.MainContext.default()

    def pump():
        while context.pending():
            context.iteration(False)

    log = open(os.path.join(os.environ["HOME"], "veltrana.log"), "w+")
    # The table holds the German names; in the caller's language a translation might answer.
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               LANG="de_DE.UTF-8", LANGUAGE="de")
    for name in ("LC_ALL", "LC_MESSAGES"):
        env.pop(name, None)
    collection = mode == "--collection"
    arguments = [veltrana, "--collection", target] if collection else [veltrana, target]
    program = subprocess.Popen(arguments, env=env, stdin=subprocess.DEVNULL, stdout=log,
                               stderr=subprocess.STDOUT)
    try:
        (CollectionScenario if collection else Scenario)(pyatspi, program).run()
        return 0
    except AssertionError as failure:
        print(f"FAIL: {failure}")
        log.seek(0)
        print("The program's output:\n" + log.read())
        return 1
    finally:
        program.terminate()
        program.wait()
        launcher.terminate()
        launcher.wait()


# Roles a user operates or reads one by one; each must be read with a name. Containers (the
# page tab list, the list, panels) may stay unnamed: their children are read.
NAMED_ROLES = {"push button", "check box", "page tab", "list item", "text", "menu item", "image",
               "radio button", "combo box", "spin button", "toggle button"}

# (role, name) of what each window must show on the bus; None leaves the name unchecked.
MAIN_WINDOW = [
    ("image", "Veltrana"),
    ("push button", "Suchen"),
    ("push button", "Ende"),
    ("page tab list", None),
    ("page tab", "Anwendungen"),
    ("page tab", "Spiele"),
    ("page tab", "Viren-Utilties"),
    ("page tab", "Top 10"),
    ("page tab", "Sonstiges"),
    ("check box", "DOS"),
    ("check box", "Windows"),
    ("check box", "Win 95/98"),
    ("list", None),
    ("list item", "Dateimanager Plus, Jürgen Köhler, 2.1"),
    ("list item", "Bürokasse, Sabine Weiß, 1.0"),
    ("list item", "Zeichenbrett, Petra Müller, 2.0"),
    ("label", "Dateimanager Plus"),
    ("label", "Dos"),
    ("label", "Ausgabe:"),
    ("label", "DATEIMAN"),
]
SEARCH_DIALOG = [
    ("label", "Suchen nach:"),
    ("text", "Suchen nach:"),
    ("push button", "Suchen"),
    ("push button", "Abbrechen"),
    ("check box", "Als Wort"),
    ("check box", "Groß-/Kleinschreibung"),
    ("check box", "Filter verwenden"),
]
PICTURE_WINDOW = [
    ("image", "Bildschirmfoto"),
]
DESCRIPTION_WINDOW = [
    ("text", "Beschreibung"),
    ("push button", "Mit Standardprogramm öffnen"),
    ("push button", "Schließen"),
]
DESCRIPTION_FIND = [
    ("text", "Suchen"),
    ("push button", "Suchtext löschen"),
]
ENTRY_MENU = ["Bild anzeigen", "Text lesen", "Installieren"]

FOCUSED = "object:state-changed:focused"
SELECTED = "object:state-changed:selected"
SHOWING = "object:state-changed:showing"


class Scenario:
    def __init__(self, pyatspi, program):
        self.atspi = pyatspi
        self.program = program
        self.heard = []
        pyatspi.Registry.registerEventListener(
            self.hear, FOCUSED, SELECTED, SHOWING, "object:property-change:accessible-name",
            "window:activate")

    def hear(self, event):
        # Read at once, as a screen reader does: a row's name changes as the list scrolls.
        try:
            self.heard.append((str(event.type), event.source.getRoleName(), event.source.name,
                               event.detail1))
        except Exception:  # the source may be gone already; that is no news of ours
            pass

    # -- the tree

    def application(self):
        # Found by its process: the bus may hold other programs, and the name is Qt's guess.
        for app in self.atspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.program.pid:
                return app
        if self.program.poll() is not None:
            raise AssertionError(f"the program ended with {self.program.returncode}")
        return None

    def showing(self, accessible):
        return accessible.getState().contains(self.atspi.STATE_SHOWING)

    def topLevel(self, roles, matches, what):
        """The application's showing child of one of `roles` for which matches(child) holds."""
        def find():
            for child in self.app:
                if child is not None and child.getRoleName() in roles and self.showing(child) \
                        and matches(child):
                    return child
            return None
        try:
            return poll(find, what)
        except AssertionError as timeout:
            raise AssertionError(f"{timeout}; the application shows {self.windows()}") from None

    def window(self, role, name):
        return self.topLevel({role}, lambda w: w.name == name, f"the {role} {name!r}")

    def windows(self):
        return [(w.getRoleName(), w.name, self.showing(w)) for w in self.app if w is not None]

    def closed(self, roles, what):
        poll(lambda: not any(w is not None and w.getRoleName() in roles and self.showing(w)
                             for w in self.app), f"{what} to close")

    def walk(self, accessible):
        """Every showing object below `accessible`, as (role, name)."""
        found = []
        for child in accessible:
            if child is not None and self.showing(child):
                found.append((child.getRoleName(), child.name))
                found.extend(self.walk(child))
        return found

    def expectControls(self, window, table):
        shown = self.walk(window)
        missing = [(role, name) for role, name in table
                   if not any(r == role and (name is None or n == name) for r, n in shown)]
        unnamed = [role for role, name in shown if role in NAMED_ROLES and not name.strip()]
        if missing or unnamed:
            raise AssertionError(f"{window.getRoleName()} {window.name!r}: missing {missing}, "
                                 f"unnamed {unnamed}; on the bus: {shown}")

    def menuItems(self, menu):
        return [(child.getRoleName(), child.name) for child in menu if child is not None]

    def openMenu(self, what):
        """Opens a context menu with the Menu key; it is announced as showing, and found from
        the application as a walk finds it."""
        self.press("Menu", (SHOWING, "popup menu", ""))
        return self.topLevel({"popup menu"}, lambda m: m.childCount > 0,
                             f"{what} among the application's children")

    # -- the keyboard and what it makes heard

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--clearmodifiers", text], check=True)

    def focusWindow(self, title, *wanted):
        # No window manager gives a window the keyboard; a click or this does. xdotool's search
        # is a pattern and also meets the main window for a dialog's title; the name decides.
        def find():
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                  str(self.program.pid), "--name", title],
                                 capture_output=True, text=True).stdout.split()
            return next((i for i in ids if subprocess.run(
                ["xdotool", "getwindowname", i], capture_output=True,
                text=True).stdout.strip() == title), None)
        window = poll(find, f"the window {title!r}")
        self.heard.clear()
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        self.expectHeard(*wanted)

    def expectHeard(self, *wanted):
        """Waits until each (event, role, name) was heard, with the state set where it says so."""
        def heardAll():
            got = [(t, r, n) for t, r, n, d in self.heard
                   if d == 1 or not t.startswith("object:state")]
            return all(w in got for w in wanted)
        try:
            poll(heardAll, f"to hear {wanted}")
        except AssertionError:
            raise AssertionError(f"wanted {list(wanted)}, heard {self.heard}")
        self.heard.clear()

    def press(self, keys, *wanted):
        self.heard.clear()
        self.key(*keys.split())
        self.expectHeard(*wanted)

    # -- the walk

    def run(self):
        self.app = poll(self.application, "the program on the accessibility bus", seconds=30)
        main = self.window("frame", "Veltrana")
        self.expectControls(main, MAIN_WINDOW)

        self.focusWindow("Veltrana", ("window:activate", "frame", "Veltrana"),
                         (FOCUSED, "push button", "Suchen"))
        self.press("Tab", (FOCUSED, "push button", "Ende"))
        self.press("Tab", (FOCUSED, "page tab", "Anwendungen"))
        self.press("Right", (FOCUSED, "page tab", "Spiele"), (SELECTED, "page tab", "Spiele"))
        self.press("Left", (FOCUSED, "page tab", "Anwendungen"),
                   (SELECTED, "page tab", "Anwendungen"))
        self.press("Tab", (FOCUSED, "list item", "Dateimanager Plus, Jürgen Köhler, 2.1"))
        self.press("Down", (FOCUSED, "list item", "Bürokasse, Sabine Weiß, 1.0"),
                   (SELECTED, "list item", "Bürokasse, Sabine Weiß, 1.0"),
                   ("object:property-change:accessible-name", "label", "Bürokasse"))

        # The list's context menu: in the tree while open, its items heard as they are reached.
        menu = self.openMenu("the list's context menu")
        check(self.menuItems(menu) == [("menu item", name) for name in ENTRY_MENU],
              f"the list's context menu reads {self.menuItems(menu)}")
        self.press("Down", (FOCUSED, "menu item", "Bild anzeigen"))

        self.press("Return", ("window:activate", "dialog", "Bildanzeige"))
        self.expectControls(self.window("dialog", "Bildanzeige"), PICTURE_WINDOW)
        self.key("Escape")
        self.closed({"dialog"}, "the picture window")

        self.focusWindow("Veltrana", (FOCUSED, "list item", "Bürokasse, Sabine Weiß, 1.0"))
        self.openMenu("the list's context menu")
        self.press("Down Down", (FOCUSED, "menu item", "Text lesen"))
        self.key("Return")
        description = self.window("dialog", "Bürokasse")
        self.expectControls(description, DESCRIPTION_WINDOW)
        self.focusWindow("Bürokasse", (FOCUSED, "text", "Beschreibung"))
        self.press("ctrl+f", (FOCUSED, "text", "Suchen"))
        self.type("Kasse")
        poll(lambda: any(r == "push button" and n == "Suchtext löschen"
                         for r, n in self.walk(description)), "the find line's clear button")
        self.expectControls(description, DESCRIPTION_FIND)
        self.key("Escape")

        # The search dialog, and the context menu of its text field.
        self.focusWindow("Veltrana", (FOCUSED, "list item", "Bürokasse, Sabine Weiß, 1.0"))
        self.press("shift+Tab shift+Tab shift+Tab", (FOCUSED, "push button", "Suchen"))
        self.press("Return", ("window:activate", "dialog", "Suchen"),
                   (FOCUSED, "text", "Suchen nach:"))
        self.expectControls(self.window("dialog", "Suchen"), SEARCH_DIALOG)
        # With a text, some of the field's own menu items are enabled and can be reached.
        self.type("Spiel")
        menu = self.openMenu("the search field's context menu")
        items = self.menuItems(menu)
        check(len(items) >= 5 and all(role in ("menu item", "separator") for role, _ in items)
              and all(name.strip() for role, name in items if role == "menu item"),
              f"the search field's context menu reads {items}")
        enabled = [child.name for child in menu if child is not None
                   and child.getRoleName() == "menu item"
                   and child.getState().contains(self.atspi.STATE_ENABLED)]
        check(enabled, f"the search field's context menu has no enabled item: {items}")
        self.press("Down", (FOCUSED, "menu item", enabled[0]))
        self.key("Escape")
        self.closed({"popup menu"}, "the menu")


COLLECTION_WINDOW = [
    ("text", "Suchen"),
    ("check box", "DOS"),
    ("check box", "Windows"),
    ("check box", "Win 95/98"),
    ("combo box", "Alle Kategorien"),  # read by what is chosen
    ("push button", "Neu einlesen"),
]


class CollectionScenario(Scenario):
    """The collection's window: typed into, narrowed, and a hit opened on its disc."""

    TITLE = "Veltrana – Sammlung sammlung"

    def label(self, window, text, what):
        poll(lambda: ("label", text) in self.walk(window), what)

    def run(self):
        self.app = poll(self.application, "the program on the accessibility bus", seconds=30)
        window = self.window("frame", self.TITLE)
        self.expectControls(window, COLLECTION_WINDOW)
        # Both discs are read in the background while the window is up.
        self.label(window, "2 CDs: 2 neu, 0 geändert, 0 entfernt", "the index to be read")

        # The window comes up active, with the search line's focus: typing reaches it.
        self.focusWindow(self.TITLE)
        self.type("moor")
        self.label(window, "2 Treffer", "the hits of the search")
        cells = [name for role, name in self.walk(window) if role == "table cell"]
        check(cells.count("Schatzsuche im Moor") == 2
              and "heft-01" in cells and "1997/heft-02.iso" in cells,
              f"the hits read {cells}")

        # Narrowed to what no hit is, and back.
        self.press("Tab Tab Tab", (FOCUSED, "check box", "Win 95/98"))
        self.key("space")
        self.label(window, "Kein Treffer", "the platform box to narrow the hits")
        self.key("space")
        self.label(window, "2 Treffer", "the hits to come back")

        # The second hit, the image, opened from the search line.
        self.press("shift+Tab shift+Tab shift+Tab", (FOCUSED, "text", "Suchen"))
        self.key("Down", "Return")
        main = self.window("frame", "Veltrana")
        poll(lambda: ("label", "Schatzsuche im Moor") in self.walk(main),
             "the disc's window to show the entry")
        games = self.find(main, "page tab", "Spiele")
        check(games is not None and games.getState().contains(self.atspi.STATE_SELECTED),
              "the entry's tab \"Spiele\" is not selected")
        self.expectControls(main, [("label", "Win 95"), ("label", "SCHATZ")])

    def find(self, accessible, role, name):
        for child in accessible:
            if child is None:
                continue
            if child.getRoleName() == role and child.name == name:
                return child
            found = self.find(child, role, name)
            if found is not None:
                return found
        return None


def check(condition, failure):
    if not condition:
        raise AssertionError(failure)


def main():
    if len(sys.argv) in (3, 4) and sys.argv[3:] in ([], ["--collection"]):
        sys.exit(outside(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) == 4 else ""))
    if len(sys.argv) == 5 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2], sys.argv[3], sys.argv[4]))
    print(__doc__)
    sys.exit(2)


if __name__ == "__main__":
    main()
