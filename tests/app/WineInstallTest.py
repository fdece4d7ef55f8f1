#!/usr/bin/python3
"""A Windows installer really installed through Wine, from a disc folder and from a disc image.

The program is started on a private X server, its entry's "Installieren" chosen from the
list's menu by keyboard, and the file that the installer writes on drive C: is checked. The
installer is a 64-bit Windows program built here with mingw-w64 (these machines run no 32-bit
programs); it reads a file from elsewhere on drive D:, so the whole disc must be there.

    WineInstallTest.py VELTRANA VELTRANA-CATALOG
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

INSTALLER_SOURCE = r"""
#include <stdio.h>
int main(void)
{
    char text[256];
    FILE* in = fopen("D:\\DATEN\\INHALT.TXT", "rb");
    if (!in)
        return 3;
    size_t length = fread(text, 1, sizeof text, in);
    fclose(in);
    FILE* out = fopen("C:\\VELTRANA.TXT", "wb");
    if (!out)
        return 4;
    fwrite(text, 1, length, out);
    fclose(out);
    return 0;
}
"""
CONTENT = b"Inhalt von D:\r\n"
# NAME AUTOR VERSION BESCHR PFAD VERZ SYSTEM TYP SETUP TOP, as --dump prints them.
CATALOG_LINE = "Schreiber\tTest\t1.0\tSchreibt nach C:\t\\\\PROGS\\\\SCHREIB\\\\SETUP.EXE\tSCHREIB\t3\t1\tF\tF\n"


def fail(why):
    print(f"FAIL: {why}")
    sys.exit(1)


def poll(condition, what, seconds):
    """The condition's first true value; TimeoutError names what never came."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {seconds} s waiting for {what}")
        time.sleep(0.1)


def make_disc(work, catalogTool):
    disc = os.path.join(work, "disc")
    os.makedirs(os.path.join(disc, "PROGS", "SCHREIB"))
    os.makedirs(os.path.join(disc, "DATEN"))
    with open(os.path.join(disc, "DATEN", "INHALT.TXT"), "wb") as f:
        f.write(CONTENT)
    source = os.path.join(work, "setup.c")
    with open(source, "w") as f:
        f.write(INSTALLER_SOURCE)
    subprocess.run(["x86_64-w64-mingw32-gcc", "-O2", "-o",
                    os.path.join(disc, "PROGS", "SCHREIB", "SETUP.EXE"), source], check=True)
    subprocess.run([catalogTool, "--create", disc, "--code-page", "cp1252"],
                   input=CATALOG_LINE.encode("cp1252"), check=True)
    image = os.path.join(work, "disc.iso")
    subprocess.run(["genisoimage", "-quiet", "-J", "-R", "-o", image, disc], check=True)
    return disc, image


def windows_of(pid, environment):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                            capture_output=True, text=True, env=environment)
    return result.stdout.split()


def window_of(pid, environment):
    windows = windows_of(pid, environment)
    return windows[0] if windows else None


def install_from(disc, veltrana, environment, driveC, log):
    if os.path.exists(driveC):
        os.remove(driveC)
    program = subprocess.Popen([veltrana, disc], env=environment, stdout=log, stderr=log)
    try:
        window = poll(lambda: window_of(program.pid, environment), "the main window", 60)
        # Without a window manager nothing has the keyboard until a click: the entry's row
        # (the list's first, 76,128 in the window), then the list's menu key, until the menu
        # is up (a click before the window takes input is lost), then the item's accelerator.
        def menu_is_up():
            subprocess.run(["xdotool", "mousemove", "--window", window, "76", "128", "click",
                            "1"], env=environment, check=True)
            subprocess.run(["xdotool", "key", "Menu"], env=environment, check=True)
            try:
                poll(lambda: len(windows_of(program.pid, environment)) > 1, "the menu", 2)
            except TimeoutError:
                return False
            return True
        poll(menu_is_up, "the entry's menu", 60)
        subprocess.run(["xdotool", "key", "i"], env=environment, check=True)
        # The first start makes Wine's prefix (some seconds), an image is copied whole first.
        written = poll(lambda: os.path.exists(driveC) and open(driveC, "rb").read(),
                       f"{driveC} from {disc}", 240)
        if written != CONTENT:
            fail(f"{driveC} holds {written!r}, expected {CONTENT!r}")
    finally:
        program.terminate()
        program.wait(30)


def main():
    veltrana, catalogTool = sys.argv[1:3]
    for tool in ("wine", "wineboot", "wineserver", "x86_64-w64-mingw32-gcc", "Xvfb", "xdotool",
                 "genisoimage"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed (scripts/setup installs it)")
    work = tempfile.mkdtemp(prefix="veltrana-wine-")
    xvfb = None
    environment = None
    try:
        disc, image = make_disc(work, catalogTool)
        readEnd, writeEnd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(writeEnd), "-screen", "0",
                                 "1024x768x24", "-noreset", "-nolisten", "tcp"],
                                pass_fds=(writeEnd,), stderr=subprocess.DEVNULL)
        os.close(writeEnd)
        with os.fdopen(readEnd) as pipe:
            display = pipe.readline().strip()
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        environment = dict(os.environ, DISPLAY=":" + display, HOME=os.path.join(work, "home"),
                           XDG_RUNTIME_DIR=runtime,
                           XDG_DATA_HOME=os.path.join(work, "data"),
                           XDG_STATE_HOME=os.path.join(work, "state"),
                           XDG_CACHE_HOME=os.path.join(work, "cache"),
                           XDG_CONFIG_HOME=os.path.join(work, "config"),
                           LANGUAGE="de", WINEDEBUG="-all", QT_QPA_PLATFORM="xcb")
        environment.pop("WINEPREFIX", None)
        prefix = os.path.join(work, "data", "veltrana", "wine")
        environment_with_prefix = dict(environment, WINEPREFIX=prefix)
        driveC = os.path.join(prefix, "drive_c", "VELTRANA.TXT")
        with open(os.path.join(work, "veltrana.log"), "wb") as log:
            install_from(disc, veltrana, environment, driveC, log)
            print("folder: installed")
            install_from(image, veltrana, environment, driveC, log)
            print("image: installed")
        with open(os.path.join(work, "veltrana.log"), "rb") as log:
            output = log.read()
        # Wine's own output goes to the start's log, not to the program's.
        if b"wine" in output.lower():
            fail(f"Wine's output reached the program's own: {output!r}")
        logs = os.listdir(os.path.join(work, "state", "veltrana"))
        if len([name for name in logs if name.endswith("-wine.log")]) != 2:
            fail(f"expected a log of each start, found {logs}")
        subprocess.run(["wineserver", "-k"], env=environment_with_prefix)
        print("PASS")
    finally:
        if environment is not None:
            subprocess.run(["wineserver", "-k"],
                           env=dict(environment, WINEPREFIX=os.path.join(work, "data",
                                                                         "veltrana", "wine")),
                           stderr=subprocess.DEVNULL)
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except TimeoutError as timeout:
        fail(str(timeout))
