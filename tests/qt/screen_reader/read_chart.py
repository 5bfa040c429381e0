#!/usr/bin/env python3
"""The chart as a screen reader sees it, end to end.

Starts a private X server (Xvfb), a D-Bus session bus (the AT-SPI bus is
activated on it), then the chart application with Qt's AT-SPI bridge on, and
reads it from this separate process through pyatspi: finds the application
and the chart by role and name, the table inside it (chart -> table ->
cells) with its rows, columns and headers, reads every column's name and
value, finds each cell's table and position as a screen reader does,
follows the focus and the table's active descendant while xdotool types
keys through XTest, and opens the chart-type menu with the Menu key.

With --item the application is the Qt Quick item's (tests/quick): the same
chart and keys, starting with Home (the pointer may rest on a column when
its window opens), and the item's own menu is read: its entries with their
check marks, the focus moving in it, and the focus back on the current
column when it closes.

Exit status: 0 passed, 1 failed, 77 skipped (with the reason printed) when a
tool is missing or the buses cannot start.
"""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
EXPECTED = [("Enero", "1.250,50"), ("Febrero", "3.560"), ("Marzo", "980,25")]
# (3560 + 1250.5 + 980.25) / 3 = 1930.25
DESCRIPTION = "Gráfico de barras, 3 columnas, media 1.930,25"

started = []  # processes this test started, ended in reverse order


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def start(args, **kw):
    p = subprocess.Popen(args, **kw)
    started.append(p)
    return p


def stop_all():
    for p in reversed(started):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def wait_for(what, fn, timeout=15.0):
    end = time.monotonic() + timeout
    while True:
        value = fn()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


def start_buses(tmp):
    for tool in ("Xvfb", "dbus-daemon", "xdotool"):
        if shutil.which(tool) is None:
            skip(tool + " is not installed")
    # The display number from the server itself, so parallel runs never meet.
    read_fd, write_fd = os.pipe()
    start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
          pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        display = f.readline().strip()
    if not display:
        skip("Xvfb did not start")
    os.environ["DISPLAY"] = ":" + display

    bus = start(["dbus-daemon", "--session", "--nofork", "--print-address"], stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        skip("the D-Bus session bus did not start")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ["XDG_RUNTIME_DIR"] = tmp
    # Activating the AT-SPI bus on the session bus proves it can start here.
    got = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                          "org.a11y.Bus.GetAddress"], capture_output=True, text=True, timeout=20)
    if got.returncode != 0 or "string" not in got.stdout:
        skip("the AT-SPI bus could not start: " + got.stderr.strip())


def find(node, predicate, depth=0):
    if node is None or depth > 8:
        return None
    if predicate(node):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), predicate, depth + 1)
        if found is not None:
            return found
    return None


def main():
    args = sys.argv[1:]
    item = args[:1] == ["--item"]
    if item:
        args = args[1:]
    if len(args) != 1:
        print("usage: read_chart.py [--item] CHART_APP")
        return 2
    app_path = args[0]
    tmp = tempfile.mkdtemp(prefix="xelt-lector-")
    os.chmod(tmp, 0o700)
    try:
        start_buses(tmp)
        try:
            import pyatspi
        except ImportError as e:
            skip("pyatspi cannot be imported: %s" % e)

        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   LC_ALL="es_ES.UTF-8", QT_ACCESSIBILITY="1")
        # Leak checks of a process ended by a signal mean nothing.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        app = start([app_path], env=env, stdout=subprocess.PIPE, text=True)
        if app.stdout.readline().strip() != "listo":
            raise AssertionError("the chart application did not start")

        desktop = pyatspi.Registry.getDesktop(0)

        def application():
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == "xelt-lector-prueba":
                    return a
            return None

        found = wait_for("the application on the AT-SPI bus", application)
        chart = wait_for("the chart", lambda: find(
            found, lambda n: n.getRole() == pyatspi.ROLE_CHART and n.name == "Ventas"))
        check("description", chart.description, DESCRIPTION)
        # The chart holds one table; the table holds the cells.
        check("children of the chart", chart.childCount, 1)
        table_node = chart.getChildAtIndex(0)
        check("role of the chart's child", table_node.getRole(), pyatspi.ROLE_TABLE)
        check("parent of the table", table_node.parent, chart)
        table = table_node.queryTable()
        check("table rows", table.nRows, len(EXPECTED))
        check("table columns", table.nColumns, 2)
        check("column header 0", table.getColumnHeader(0).name, "Nombre")
        check("column header 1", table.getColumnHeader(1).name, "Valor")
        check("role of a column header", table.getColumnHeader(0).getRole(), pyatspi.ROLE_TABLE_COLUMN_HEADER)
        for r, (name, value) in enumerate(EXPECTED):
            cell = table.getAccessibleAt(r, 0)
            check("cell %d,0" % r, cell.name, name)
            check("value of cell %d,0" % r, cell.description, value)
            check("cell %d,1" % r, table.getAccessibleAt(r, 1).name, value)
            check("row header %d" % r, table.getRowHeader(r).name, name)
            check("role of cell %d,0" % r, cell.getRole(), pyatspi.ROLE_TABLE_CELL)
            extents = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if extents.width <= 0 or extents.height <= 0:
                raise AssertionError("column %d has no area on screen: %s" % (r + 1, extents))
            # As a screen reader finds a cell's position: the nearest
            # ancestor with the table role, and the cell's index in it.
            ancestor = cell.parent
            while ancestor is not None and ancestor.getRole() != pyatspi.ROLE_TABLE:
                ancestor = ancestor.parent
            check("table of cell %d,0" % r, ancestor, table_node)
            index = cell.getIndexInParent()
            check("row of cell %d,0" % r, table.getRowAtIndex(index), r)
            check("column of cell %d,0" % r, table.getColumnAtIndex(index), 0)
            check("index of cell %d,0" % r, table.getIndexAt(r, 0), index)

        # The focus, as a screen reader follows it: the events and the state.
        spoken = []
        active = []

        def on_focus(event):
            if event.detail1 == 1 and event.source is not None and event.source.getRole() == pyatspi.ROLE_TABLE_CELL:
                spoken.append("%s, %s" % (event.source.name, event.source.description))

        def on_active(event):
            if event.source is not None and event.source.getRole() == pyatspi.ROLE_TABLE:
                active.append(event.any_data.name if event.any_data is not None else None)

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        pyatspi.Registry.registerEventListener(on_active, "object:active-descendant-changed")
        window = wait_for("the chart window", lambda: subprocess.run(
            ["xdotool", "search", "--name", "^Ventas$"], capture_output=True, text=True).stdout.split())
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=False, timeout=10)
        first = "Home" if item else "Right"
        for key, want in ((first, "Enero, 1.250,50"), ("End", "Marzo, 980,25"), ("Left", "Febrero, 3.560")):
            subprocess.run(["xdotool", "key", key], check=True, timeout=10)
            pump(pyatspi, lambda: want in spoken)
            if want not in spoken:
                raise AssertionError("after %s the reader heard %s, not %r" % (key, spoken, want))
        pump(pyatspi, lambda: len(active) >= 3)
        check("active descendants", active, ["Enero", "Marzo", "Febrero"])
        focused = [table.getAccessibleAt(i, 0).getState().contains(pyatspi.STATE_FOCUSED) for i in range(3)]
        check("focused columns", focused, [False, True, False])

        if item:
            read_item_menu(pyatspi, found, spoken)
            print("1 passed, 0 failed")
            return 0

        # The Menu key: one menu (the application's chooser takes "Gráfico de
        # Líneas" and says "menu"), and the reader learns the new type.
        subprocess.run(["xdotool", "key", "Menu"], check=True, timeout=10)
        check("menu opened", read_line(app, 10), "menu")
        check("a second menu", read_line(app, 1), None)
        pump(pyatspi, lambda: chart.description.startswith("Gráfico de líneas"))
        check("description after the menu", chart.description, DESCRIPTION.replace("barras", "líneas"))
        print("1 passed, 0 failed")
        return 0
    except AssertionError as e:
        print("FAILED: %s" % e)
        print("0 passed, 1 failed")
        return 1
    finally:
        stop_all()
        shutil.rmtree(tmp, ignore_errors=True)


def read_item_menu(pyatspi, application, spoken):
    """The item's menu from the Menu key: its entries with their check
    marks, the focus on an entry, and back on the current column (Febrero)
    once Escape closes it."""
    entries = []

    def collect(node, depth=0):
        if node is None or depth > 16:
            return
        if node.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM):
            entries.append((node.name, node.getState().contains(pyatspi.STATE_CHECKED)))
        for i in range(node.childCount):
            collect(node.getChildAtIndex(i), depth + 1)

    def menu_entries():
        entries.clear()
        collect(application)
        return list(entries)

    focused = []

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None:
            focused.append((event.source.getRole(), event.source.name))

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    subprocess.run(["xdotool", "key", "Menu"], check=True, timeout=10)
    got = wait_for("the menu's entries", menu_entries, 10)
    check("menu entries", got, [("Gráfico de Barras", True), ("Gráfico de Líneas", False)])
    subprocess.run(["xdotool", "key", "Down"], check=True, timeout=10)
    pump(pyatspi, lambda: any(r == pyatspi.ROLE_MENU_ITEM for r, _ in focused))
    if not any(r == pyatspi.ROLE_MENU_ITEM for r, _ in focused):
        raise AssertionError("no entry of the menu took the focus: %s" % focused)
    spoken.clear()
    subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=10)
    pump(pyatspi, lambda: "Febrero, 3.560" in spoken)
    if "Febrero, 3.560" not in spoken:
        raise AssertionError("with the menu closed the reader heard %s, not the current column" % spoken)


def pump(pyatspi, done, timeout=10.0):
    """Runs the AT-SPI event loop until done() or the time is up."""
    from gi.repository import GLib
    end = time.monotonic() + timeout
    context = GLib.MainContext.default()
    while not done() and time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def read_line(process, timeout):
    """The next line the process prints, None when none comes in time."""
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    return process.stdout.readline().strip() if ready else None


def check(what, got, want):
    if got != want:
        raise AssertionError("%s: got %r, want %r" % (what, got, want))


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
