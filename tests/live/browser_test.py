#!/usr/bin/python3
"""The live page in a real browser: korvelin --live in a pseudo-terminal, Debian's chromium
headless through chromium-driver. Car keys pressed in the timer change the page's rows in
place; a screenshot of the page at a phone's size is kept in the output folder, and so is the
PDF of an eight-car heat's results sheet, which must print on one page of A4. A page whose
stream meets a full server (503) comes back by itself once a place is free, and so does a
page whose timer was killed and resumed; a page whose link was cut while presses were made
gets only what it missed and ends as a fresh load. The page's layout is measured at a phone's size (its
viewport emulated: a headless window is never narrower than 500 pixels) and a laptop's:
nothing sideways, every row's figures in view, every text legible; the results sheet reads
with scripts off.

    browser_test.py KORVELIN OUTPUT_DIR            the test (exit 0 passed, 1 failed, 77 skipped)
    browser_test.py KORVELIN OUTPUT_DIR --bench N  N presses timed from the key to the row
    browser_test.py KORVELIN OUTPUT_DIR --bench N --hours H
                                                   the same, in a run resumed H hours in
    browser_test.py KORVELIN OUTPUT_DIR --idle S --hours H [--pits]
                                                   the page's own work over S seconds in
                                                   which nothing happens, H hours in (with
                                                   --pits, into a team race with its stops)

The bench prints the 50th, 99th percentile and worst time from a car key written to the
timer's terminal to the changed row in the page. With --hours it times only that: the timer
resumes a day-long race of eight cars (a lap each 40 s) that has run H hours (at most 23 h
50 min, since a run keeps within a day of its start), its journal written to end just now.
With --idle the same page, at a phone's size, is left alone with no press coming, and the
renderer's main-thread time, style recalculation and layout over those seconds are printed
from DevTools' own counters (Performance.getMetrics), per second.
"""
import base64
import fcntl
import json
import os
import pty
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import urllib.parse

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    print("python3-selenium is not installed: skipped")
    sys.exit(77)

KEYS = {"F1": "\x1bOP", "F2": "\x1bOQ", "F9": "\x1b[20~", "F10": "\x1b[21~", "Insert": "\x1b[2~",
        "Home": "\x1b[H"}
PATIENCE = 20


class Timer:
    """korvelin in a pseudo-terminal of 80x25; its output collected as raw bytes."""

    def __init__(self, program, directory, arguments):
        self.output = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(directory)
                # A state directory of its own: no journal left elsewhere is offered at start.
                env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8",
                           XDG_STATE_HOME=os.path.join(directory, ".state"))
                os.execve(program, [program] + arguments, env)
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    def pump(self, timeout=0.05):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if ready:
            try:
                self.output += os.read(self.fd, 65536)
            except OSError:
                pass

    def wait_for(self, pattern, since=0):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            match = re.search(pattern, self.output[since:])
            if match:
                return match
            self.pump()
        raise AssertionError("the timer never showed %r; it showed %r" % (pattern, self.output[-2000:]))

    def send(self, text):
        os.write(self.fd, KEYS.get(text, text).encode())

    def end(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass


def browser(profile, network_log=False):
    options = webdriver.ChromeOptions()
    if network_log:
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                 "--user-data-dir=" + profile, "--window-size=412,915"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


def wait(driver, script, *args):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        value = driver.execute_script(script, *args)
        if value:
            return value
        time.sleep(0.01)
    raise AssertionError("the page never came to: " + script)


def cell(driver, car, field):
    return driver.execute_script(
        "var c = document.querySelector('#standings tr[data-car=\"%d\"] [data-field=\"%s\"]');"
        "return c ? c.textContent : null;" % (car, field))


# Records, in the page, when a row's laps cell changes: Date.now() on the same machine's
# clock as the key write.
OBSERVE = """
window.changes = [];
new MutationObserver(function (records) {
  records.forEach(function (r) {
    var td = r.target.nodeType === 3 ? r.target.parentNode : r.target;
    if (td && td.getAttribute && td.getAttribute('data-field') === 'laps') window.changes.push(Date.now());
  });
}).observe(document.querySelector('#standings tbody'), {subtree: true, childList: true, characterData: true});
"""


def timed_presses(timer, driver, car, count, key):
    """Presses car's key count times, each after the page showed the one before; returns the
    milliseconds from each key write to the row's change."""
    times = []
    driver.execute_script(OBSERVE)
    for i in range(count):
        before = int(cell(driver, car, "laps"))
        seen = driver.execute_script("return window.changes.length;")
        written = time.time() * 1000
        timer.send(key)
        wait(driver, "return window.changes.length > %d;" % seen)
        changed = driver.execute_script("return window.changes[%d];" % seen)
        assert int(cell(driver, car, "laps")) == before + 1
        times.append(changed - written)
        timer.pump(0)
        time.sleep(0.12)  # a press every tenth of a second or so, as a busy pit lane gives
    return times


def heat_journal(path, cars=8, laps=15, classes=None, stops=False, rules=None):
    """A finished race of cars cars and laps laps each, as the timer writes its journal: names of
    the full twelve characters, laps of a minute or so, a few tenths apart from car to car; with
    classes, each car entered as a team of the class classes[car - 1]; with stops, each car
    stops once in the pit lane during its eighth lap, for half a minute; with rules, the
    event's rules line (minimum pit time, stops, longest stint, least drive time, pits shut
    first and last, in seconds)."""
    names = " ".join('"%-12s"' % ("Driver %d Kart" % car)[:12] for car in range(1, cars + 1))
    start = 36000.0
    lines = ["korvelin-journal %d" % (4 if classes or stops else 2),
             "10:00:00.00 setup metric 1.25 %s laps %d" % (names, laps)]
    if rules:
        lines.append("10:00:00.00 rules " + " ".join(str(r) for r in rules))
    for car, name in enumerate(classes or [], 1):
        lines.append('10:00:00.00 entry %d "Team number %d of the day" "%s" "Driver %d"' % (car, car, name, car))
    lines.append("10:00:00.00 start 36000")
    presses = []
    for car in range(1, cars + 1):
        clock = start + 2 + car * 0.4
        presses.append((clock, "press", car))
        for lap in range(laps):
            if stops and lap == 7:
                presses.append((round(clock + 20, 2), "pit-in", car))
                presses.append((round(clock + 50, 2), "pit-out", car))
                clock += 30
            clock += 60 + car * 0.37 + (lap * 7 + car * 3) % 11 * 0.113
            presses.append((round(clock, 2), "press", car))
    presses.sort()
    for clock, event, car in presses:
        seconds = int(clock)
        stamp = "%02d:%02d:%02d.%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60,
                                         round((clock - seconds) * 100) % 100)
        lines.append("%s %s %d %.2f" % (stamp, event, car, clock))
    end = presses[-1][0] + 5
    lines.append("10:%02d:%02d.00 finish %.2f" % (int(end - start) // 60, int(end - start) % 60, end))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def pdf_pages(pdf):
    """The page objects of a PDF and the size of each (MediaBox, in points)."""
    pages = re.findall(rb"/Type\s*/Page(?![a-zA-Z])", pdf)
    boxes = [tuple(float(v) for v in box.split())
             for box in re.findall(rb"/MediaBox\s*\[\s*([-0-9. ]+?)\s*\]", pdf)]
    return len(pages), boxes


def check_results_sheet_prints_on_one_a4_page(program, driver, work, output):
    """Eight cars and fifteen laps each: the results sheet, standings, charts and every lap,
    prints on one page of A4 (595 x 842 points). The PDF is kept in the output folder."""
    journal = os.path.join(work, "heat.txt")
    heat_journal(journal)
    sheet = os.path.join(work, "heat.html")
    subprocess.run([program, "--results", journal, "-o", sheet], check=True)
    driver.get("file://" + sheet)
    wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 8;")
    assert driver.execute_script("return document.querySelectorAll('#grid tbody tr').length;") == 15
    printed = driver.execute_cdp_cmd("Page.printToPDF", {"preferCSSPageSize": True, "printBackground": True})
    pdf = base64.b64decode(printed["data"])
    with open(os.path.join(output, "results-sheet.pdf"), "wb") as out:
        out.write(pdf)
    pages, boxes = pdf_pages(pdf)
    assert pages == 1, "the results sheet of eight cars printed on %d pages" % pages
    assert boxes, "no page size in the PDF"
    for box in boxes:
        width, height = box[2] - box[0], box[3] - box[1]
        assert abs(width - 595.3) < 2 and abs(height - 841.9) < 2, "a page of %.1f x %.1f points" % (width, height)


# The contrast of an element's text against what is behind it, as WCAG works it out: the
# first background colour up its ancestors (an image behind text is refused: its contrast
# cannot be told), over white.
CONTRAST = """
function channel(v) { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); }
function rgba(text) { var m = text.match(/[\\d.]+/g).map(Number); return m.length < 4 ? m.concat([1]) : m; }
function luminance(c) { return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2]); }
function contrast(element) {
  var style = getComputedStyle(element), ink = rgba(style.color), back = null;
  for (var e = element; e; e = e.parentElement) {
    var s = getComputedStyle(e);
    if (s.backgroundImage !== 'none') return -1;
    var c = rgba(s.backgroundColor);
    if (c[3] > 0) { back = c; break; }
  }
  back = back || [255, 255, 255, 1];
  var a = luminance(ink), b = luminance(back);
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}
"""


def set_viewport(driver, width, height, mobile):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 2 if mobile else 1,
                            "mobile": mobile})


# What is wrong with the page's layout now, as a list of texts: anything wider than the
# viewport, a row whose position, car, name or gap is outside it or in a box that scrolls
# sideways, a name given less than ten characters, and on a phone a gap or laps off the
# name's line.
LAYOUT = """
var faults = [], width = window.innerWidth, phone = arguments[0];
if (document.documentElement.scrollWidth > width)
  faults.push('the page is ' + document.documentElement.scrollWidth + ' wide in ' + width);
function scrollsSideways(e) {
  for (; e; e = e.parentElement) {
    var o = getComputedStyle(e).overflowX;
    if ((o === 'auto' || o === 'scroll') && e.scrollWidth > e.clientWidth) return true;
  }
  return false;
}
document.querySelectorAll('#standings tr.car').forEach(function (tr) {
  var car = tr.getAttribute('data-car');
  ['position', 'car', 'identifier', 'gap'].forEach(function (f) {
    var td = tr.querySelector('[data-field="' + f + '"]'), r = td.getBoundingClientRect();
    if (getComputedStyle(td).display === 'none') faults.push('car ' + car + ': its ' + f + ' is hidden');
    if (r.left < 0 || r.right > width + 0.5) faults.push('car ' + car + ': its ' + f + ' is at ' + r.left + '..' + r.right);
    if (scrollsSideways(td)) faults.push('car ' + car + ': its ' + f + ' is in a box that scrolls sideways');
  });
  var name = tr.querySelector('[data-field="identifier"]');
  var probe = document.createElement('span');
  probe.style.font = getComputedStyle(name).font;
  probe.style.whiteSpace = 'pre';
  probe.textContent = name.textContent.slice(0, 10);
  document.body.appendChild(probe);
  var needed = probe.getBoundingClientRect().width;
  document.body.removeChild(probe);
  if (name.clientWidth + 0.5 < needed) faults.push('car ' + car + ': its name has ' + name.clientWidth + ' px of the ' + needed + ' its first ten characters take');
  if (phone) {
    var line = name.getBoundingClientRect();
    var first = document.body.getAttribute('data-session') === 'practice' ? ['best'] : ['gap', 'laps'];
    first.forEach(function (f) {
      var td = tr.querySelector('[data-field="' + f + '"]');
      if (!td.textContent) return;
      var r = td.getBoundingClientRect();
      if (r.top > line.bottom || r.bottom < line.top) faults.push('car ' + car + ': its ' + f + ' is off the line of its name');
    });
  }
});
return faults;
"""


def check_layout(driver, url, cars, width, height, mobile, shot=None, classes=False):
    """The page at url, at width x height: no layout fault, a tap that opens a car's laps below
    it without widening the page, and every text of the rows, the header and each flag at a
    contrast of 4.5:1 at least."""
    set_viewport(driver, width, height, mobile)
    try:
        driver.get(url)
        wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === %d;" % cars)
        where = "%s at %dx%d" % (url, width, height)
        faults = driver.execute_script(LAYOUT, mobile)
        assert not faults, "%s: %s" % (where, "; ".join(faults))
        if not mobile:
            # A laptop keeps the table with every column.
            heads = driver.execute_script("return Array.prototype.map.call(document.querySelectorAll('#standings th'),"
                                          " function (th) { return th.getBoundingClientRect().width > 0 ? th.textContent : ''; });")
            pits = driver.execute_script("return document.body.getAttribute('data-pits');") == "true"
            assert [h for h in heads if h] == ["Pos", "Car", "Name"] + (["Class"] if classes else []) + [
                "Laps", "Last", "Best", "Gap", "Int"] + (["Pit", "Stint"] if pits else []) + (
                [] if "file:" in url else ["Lap"]) + ["Fin"], heads
        if shot:
            driver.save_screenshot(shot)
        last = driver.find_elements(By.CSS_SELECTOR, "#standings tr.car")[-1]
        last.click()
        car = last.get_attribute("data-car")
        wait(driver, "return !!document.querySelector('tr[data-laps-of=\"%s\"]');" % car)
        opened = driver.execute_script(
            "var r = document.querySelector('tr[data-laps-of=\"%s\"]').getBoundingClientRect();"
            "return [r.left, r.right, r.height, document.documentElement.scrollWidth, innerWidth];" % car)
        assert opened[0] >= 0 and opened[1] <= opened[4] + 0.5 and opened[2] > 0, "%s: the laps at %r" % (where, opened)
        assert opened[3] <= opened[4], "%s: the open laps widen the page to %d" % (where, opened[3])
        faults = driver.execute_script(LAYOUT, mobile)
        assert not faults, "%s with the laps open: %s" % (where, "; ".join(faults))
        low = driver.execute_script(CONTRAST + """
            var low = [];
            document.querySelectorAll('header *, #meta, #standings td, #standings td span, tr.laps span, tr.laps div').forEach(function (e) {
              var own = Array.prototype.some.call(e.childNodes, function (n) { return n.nodeType === 3 && n.textContent.trim(); });
              if (own && getComputedStyle(e).display !== 'none') {
                var c = contrast(e);
                if (c < 4.5) low.push((e.id || e.getAttribute('data-field') || e.className || e.tagName) + ' ' + c.toFixed(2));
              }
            });
            var flag = document.getElementById('flag'), was = [flag.getAttribute('data-flag'), flag.textContent];
            ['green', 'white', 'chequered', 'ended'].forEach(function (f) {
              flag.setAttribute('data-flag', f);
              flag.textContent = f;
              var c = contrast(flag);
              if (c < 4.5) low.push('the ' + f + ' flag ' + c.toFixed(2));
            });
            flag.setAttribute('data-flag', was[0]);
            flag.textContent = was[1];
            return low;""")
        assert not low, "%s: texts below 4.5:1: %s" % (where, ", ".join(low))
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def check_sheet_reads_without_scripts(program, driver, work):
    """The results sheet with scripts off, as a mail preview shows it: its header, standings and
    lap table are in the HTML."""
    journal = os.path.join(work, "heat.txt")
    heat_journal(journal)
    sheet = os.path.join(work, "heat-titled.html")
    subprocess.run([program, "--results", journal, "--title", "Juniors heat 2", "-o", sheet], check=True)
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    try:
        driver.get("file://" + sheet)
        text = driver.find_element(By.TAG_NAME, "body").text
        rows = driver.find_elements(By.CSS_SELECTOR, "#standings tbody tr.car")
        assert len(rows) == 8, "%d rows without scripts" % len(rows)
        assert len(driver.find_elements(By.CSS_SELECTOR, "#grid tbody tr")) == 15
        for expected in ["Juniors heat 2", "Finished", "15-lap race", "Session ended", "Driver 1 Kar"]:
            assert expected in text, "%r not in the sheet without scripts:\n%s" % (expected, text)
        assert not driver.find_elements(By.CSS_SELECTOR, "#lapchart *"), "a chart drawn with scripts off"
        assert driver.title == "Juniors heat 2 \u00b7 KORVELIN results", driver.title
    finally:
        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})


def check_sheet_charts_and_print(program, driver, work):
    """The eight cars' end labels on both charts never overlap, and printed, each badge is dark
    digits on white."""
    journal = os.path.join(work, "heat.txt")
    heat_journal(journal)
    sheet = os.path.join(work, "heat.html")
    subprocess.run([program, "--results", journal, "-o", sheet], check=True)
    driver.get("file://" + sheet)
    wait(driver, "return document.querySelectorAll('#timechart text[data-label-of]').length === 8;")
    for chart in ["lapchart", "timechart"]:
        boxes = driver.execute_script(
            "return Array.prototype.map.call(document.querySelectorAll('#%s text[data-label-of]'), function (t) {"
            " var b = t.getBBox(); return [t.textContent, b.x, b.y, b.x + b.width, b.y + b.height]; });" % chart)
        assert len(boxes) == 8
        for i, a in enumerate(boxes):
            for b in boxes[i + 1:]:
                overlap = a[1] < b[3] and b[1] < a[3] and a[2] < b[4] and b[2] < a[4]
                assert not overlap, "%s: the labels of cars %s and %s overlap: %r %r" % (chart, a[0], b[0], a, b)
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    try:
        low = driver.execute_script(CONTRAST + """
            return Array.prototype.map.call(document.querySelectorAll('#standings td[data-field="car"] span'),
              function (s) { return contrast(s); }).filter(function (c) { return c < 4.5; });""")
        assert not low, "printed badges below 4.5:1: %r" % low
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})


def check_day_heading_and_sheet(program, driver, work):
    """korvelin-live with a club's day: the page's heading names the run on track and the next,
    and its link opens the day's sheet at /meeting."""
    directory = os.path.join(work, "club-day")
    os.makedirs(directory)
    with open(os.path.join(directory, "day.toml"), "w") as out:
        out.write('meeting = "Club day"\n[[class]]\nname = "Junior"\nnumbers = [1, 49]\n')
        for name, kind in (("Junior heat 1", "heat"), ("Junior heat 2", "heat"), ("Junior final", "final")):
            out.write('[[run]]\nname = "%s"\nkind = "%s"\nsession = "15laps"\nclasses = ["Junior"]\n'
                      % (name, kind))
        out.write("[points]\ntable = [25, 23, 22, 21, 20, 19, 18, 17]\n")
    heat = os.path.join(directory, "korvelin-journal-20240501-100000.txt")
    heat_journal(heat)
    with open(heat, "a") as out:
        out.write("# run: Junior heat 1\n")
    # The second heat is on track: started, its first crossing made.
    names = " ".join('"%-12s"' % ("Driver %d Kart" % car)[:12] for car in range(1, 9))
    with open(os.path.join(directory, "korvelin-journal-20240501-110000.txt"), "w") as out:
        out.write("korvelin-journal 2\n# run: Junior heat 2\n"
                  "11:00:00.00 setup metric 1.25 %s laps 15\n11:00:00.00 start 39600\n"
                  "11:00:02.00 press 1 39602.00\n" % names)
    live = Live(program, directory, options=["--event", os.path.join(directory, "day.toml")])
    try:
        driver.get("http://127.0.0.1:%d/" % live.port)
        wait(driver, "return document.getElementById('meeting').textContent === "
                     "'Club day \u00b7 On track: Junior heat 2 \u00b7 Next: Junior final \u00b7 "
                     "the day\\'s results';")
        driver.find_element("css selector", "#meeting a").click()
        wait(driver, "return location.pathname === '/meeting' && document.readyState === 'complete';")
        text = driver.execute_script("return document.body.textContent;")
        assert "Points after Junior heat 1" in text, text[:400]
        assert "Points after Junior heat 2" not in text, text[:400]
    finally:
        live.end()


def check_layouts(program, driver, work, output):
    """The live page of an eight-car heat served with a title, and its results sheet, at a
    phone's size (and the narrowest phone's) and a laptop's."""
    directory = os.path.join(work, "laid-out")
    os.makedirs(directory)
    heat_journal(os.path.join(directory, "korvelin-journal-20240501-100000.txt"))
    live = Live(program, directory, options=["--title", "Juniors heat 2"])
    try:
        url = "http://127.0.0.1:%d/" % live.port
        driver.get(url)
        wait(driver, "return document.getElementById('title').textContent === 'Juniors heat 2';")
        assert driver.title == "Juniors heat 2 \u00b7 KORVELIN standings", driver.title
        document = json.loads(driver.execute_script(
            "var r = new XMLHttpRequest(); r.open('GET', '/standings.json', false); r.send(); return r.responseText;"))
        assert document["title"] == "Juniors heat 2"
        check_layout(driver, url, 8, 390, 844, True, os.path.join(output, "live-page-phone.png"))
        check_layout(driver, url, 8, 320, 640, True)
        check_layout(driver, url, 8, 480, 800, True)
        check_layout(driver, url, 8, 1280, 800, False)
    finally:
        live.end()
    journal = os.path.join(work, "heat.txt")
    heat_journal(journal)
    sheet = os.path.join(work, "heat.html")
    subprocess.run([program, "--results", journal, "-o", sheet], check=True)
    check_layout(driver, "file://" + sheet, 8, 390, 844, True, os.path.join(output, "results-sheet-phone.png"))
    check_layout(driver, "file://" + sheet, 8, 1280, 800, False)
    # An endurance race's sheet: the pit columns and the stint tables fit a phone too, and
    # every stint table has its two stints and their drive times.
    heat_journal(journal, stops=True)
    subprocess.run([program, "--results", journal, "-o", sheet], check=True)
    for width, height, mobile in [(320, 640, True), (390, 844, True), (1280, 800, False)]:
        check_layout(driver, "file://" + sheet, 8, width, height, mobile)
    assert driver.execute_script("return document.body.getAttribute('data-pits');") == "true"
    rows = driver.execute_script("return Array.prototype.map.call(document.querySelectorAll('.stintcar'),"
                                 " function (d) { return d.querySelectorAll('tbody tr').length; });")
    assert rows == [4] * 8, rows
    set_viewport(driver, 320, 640, True)
    try:
        driver.get("file://" + sheet)
        wait(driver, "return document.querySelectorAll('.stintcar').length === 8;")
        wide = driver.execute_script("return document.documentElement.scrollWidth;")
        assert wide <= 320, "the stint tables widen the page to %d" % wide
        driver.save_screenshot(os.path.join(output, "results-sheet-stints-phone.png"))
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def check_classes(program, driver, work, output):
    """Two classes on track: the live page and the results sheet give each car its place in its
    class, keep to the phone's width rules with it, and name each class's winner."""
    directory = os.path.join(work, "classes")
    os.makedirs(directory)
    classes = ["Pro", "Clubman", "Pro", "Clubman", "Clubman", "Pro", "Pro", "Clubman"]
    heat_journal(os.path.join(directory, "korvelin-journal-20240501-100000.txt"), classes=classes)
    sheet = os.path.join(work, "classes.html")
    subprocess.run([program, "--results", os.path.join(directory, "korvelin-journal-20240501-100000.txt"),
                    "-o", sheet], check=True)
    live = Live(program, directory)
    try:
        for url in ["http://127.0.0.1:%d/" % live.port, "file://" + sheet]:
            check_layout(driver, url, 8, 320, 640, True, classes=True)
            check_layout(driver, url, 8, 390, 844, True, os.path.join(output, "classes-phone.png")
                         if url.startswith("http") else None, classes=True)
            check_layout(driver, url, 8, 1280, 800, False, classes=True)
            driver.get(url)
            wait(driver, "return document.querySelectorAll('#classes tbody tr').length === 2;")
            # The heat's laps grow with the car number: the cars finish in car order.
            for car in range(1, 9):
                mine = classes[car - 1]
                place = classes[:car].count(mine)
                assert cell(driver, car, "class") == "%d in %s" % (place, mine), (url, car, cell(driver, car, "class"))
            winners = driver.execute_script(
                "return Array.prototype.map.call(document.querySelectorAll('#classes tbody tr'),"
                " function (tr) { return tr.textContent; });")
            assert winners == ["Pro41 Team number 1 of the day", "Clubman42 Team number 2 of the day"], (url, winners)
    finally:
        live.end()


def check_breaches(program, driver, work):
    """A team race whose rules ask for a minute in the pit lane: each car's stop of half a
    minute is listed for race control on the live page and on the sheet, in the same words."""
    directory = os.path.join(work, "breaches")
    os.makedirs(directory)
    journal = os.path.join(directory, "korvelin-journal-20240501-100000.txt")
    heat_journal(journal, classes=["Open"] * 8, stops=True, rules=[60, 1, 0, 0, 0, 0])
    sheet = os.path.join(work, "breaches.html")
    subprocess.run([program, "--results", journal, "-o", sheet], check=True)
    expected = [[str(car), "Team number %d of the day" % car, "Driver %d" % car, "1",
                 "Stop under the minimum: 30.00 of 1:00.00, 30.00 short"] for car in range(1, 9)]
    live = Live(program, directory)
    try:
        for url in ["http://127.0.0.1:%d/" % live.port, "file://" + sheet]:
            driver.get(url)
            wait(driver, "return !document.getElementById('breaches').hidden &&"
                         " document.querySelectorAll('#breaches tbody tr').length === 8;")
            rows = driver.execute_script(
                "return Array.prototype.map.call(document.querySelectorAll('#breaches tbody tr'),"
                " function (tr) { return Array.prototype.map.call(tr.cells, function (td) {"
                " return td.textContent; }).slice(0, 5); });")
            assert rows == expected, (url, rows)
    finally:
        live.end()
    # A run without rules has no such section.
    driver.get("file://" + os.path.join(work, "classes.html"))
    wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 8;")
    assert driver.execute_script("return document.getElementById('breaches').hidden;")


class Live:
    """korvelin-live on its own, serving directory on 127.0.0.1 (on port, or one the system picks)."""

    def __init__(self, program, directory, port=0, options=()):
        live = os.path.join(os.path.dirname(program), "korvelin-live")
        self.process = subprocess.Popen([live, "--port", str(port), "--bind", "127.0.0.1"] + list(options) + [directory],
                                        stdout=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        match = re.match(r"Live: http://127\.0\.0\.1:(\d+)/", line)
        assert match, "korvelin-live said %r" % line
        self.port = int(match.group(1))

    def end(self):
        self.process.terminate()
        self.process.wait()


def event_stream(port, source):
    """An event stream from source (another loopback address); the socket, and whether the
    server took it (its answer's status line)."""
    s = socket.socket()
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.sendall(b"GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
    s.settimeout(PATIENCE)
    head = b""
    while b"\r\n" not in head:
        more = s.recv(256)
        if not more:
            break
        head += more
    return s, head.startswith(b"HTTP/1.1 200")


def fill(port, source="127.0.0.2"):
    """Takes every free place of the server at port with event streams from source; returns
    them, open."""
    streams = []
    while True:
        s, taken = event_stream(port, source)
        if not taken:
            s.close()
            return streams
        streams.append(s)


def set_offline(driver, offline):
    driver.execute_cdp_cmd("Network.emulateNetworkConditions",
                           {"offline": offline, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})


def check_page_comes_back_after_503(program, work, output):
    """The page's stream is cut (the server restarts) and the server it comes back to is full:
    its stream is answered 503, on which the browser's own reconnect gives up for good. Once a
    place is free, the page is back by itself, with no reload."""
    directory = os.path.join(work, "served")
    os.makedirs(directory)
    heat_journal(os.path.join(directory, "korvelin-journal-20240501-100000.txt"))
    live = Live(program, directory, options=["--max-connections", "3"])
    driver = browser(os.path.join(work, "profile-503"), network_log=True)
    flood = []
    try:
        driver.get("http://127.0.0.1:%d/" % live.port)
        wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 8;")
        driver.execute_cdp_cmd("Network.enable", {})
        driver.get_log("performance")  # what came before
        # Offline while the server restarts, so that the page's first try after it is the
        # one the 'online' event starts, at the full server.
        set_offline(driver, True)
        port = live.port
        live.end()
        wait(driver, "return document.getElementById('connection').classList.contains('show');")
        live = Live(program, directory, port, ["--max-connections", "3"])
        flood = fill(port)
        assert len(flood) == 3, "%d places taken" % len(flood)
        set_offline(driver, False)

        def refused():
            for entry in driver.get_log("performance"):
                message = json.loads(entry["message"])["message"]
                if message.get("method") == "Network.responseReceived":
                    response = message["params"]["response"]
                    # The page names the last message it had in the query.
                    path = urllib.parse.urlsplit(response["url"]).path
                    if path == "/events" and response["status"] == 503:
                        return True
            return False
        deadline = time.monotonic() + PATIENCE
        while not refused():
            assert time.monotonic() < deadline, "the page's stream was never answered 503"
            time.sleep(0.05)
        time.sleep(1)
        assert driver.execute_script("return document.getElementById('connection').classList.contains('show');")

        # A place frees: the page is back, its banner gone, the standings current.
        flood.pop().close()
        wait(driver, "return !document.getElementById('connection').classList.contains('show');")
        assert driver.execute_script("return document.querySelectorAll('#standings tr[data-car]').length;") == 8
        driver.save_screenshot(os.path.join(output, "live-page-back.png"))
    finally:
        for s in flood:
            s.close()
        driver.quit()
        live.end()


def check_page_comes_back_after_a_resume(program, work):
    """A timer killed in a run with its page open, started again and answered Y: the page, which
    shows that the connection is lost, reconnects by itself to the server the resume started on
    the same port, and shows the run again. Prints how long that took after the Y."""
    directory = tempfile.mkdtemp(prefix="korvelin-resume-", dir=work)
    timer = Timer(program, directory, ["--live=0"])
    driver = None
    again = None
    try:
        timer.wait_for(rb"FOR ENGLISH")
        timer.send("m\r")
        timer.wait_for(rb"QUIT")
        port = int(timer.wait_for(rb"http://[0-9.]+:(\d+)/").group(1))
        mark = len(timer.output)
        timer.send("2")
        timer.wait_for(rb"CONTINUE", mark)
        mark = len(timer.output)
        timer.send("9")
        timer.wait_for(rb"ELAPSED TIME", mark)
        driver = browser(os.path.join(directory, "profile"))
        driver.get("http://127.0.0.1:%d/" % port)
        timer.send("F9")
        wait(driver, "return document.getElementById('state').textContent === 'Running';")
        timer.send("F1")
        time.sleep(0.3)
        timer.send("F1")
        laps_one = "var c = document.querySelector('#standings tr[data-car=\"1\"] [data-field=\"laps\"]'); return c && c.textContent === '1';"
        wait(driver, laps_one)
        os.kill(timer.pid, signal.SIGKILL)
        os.waitpid(timer.pid, 0)
        wait(driver, "return document.getElementById('connection').classList.contains('show');")
        # An outage of a few seconds, as a restart takes, during which the page keeps trying.
        time.sleep(4)
        again = Timer(program, directory, [])
        again.wait_for(rb"Resume the interrupted run")
        again.send("y\r")
        answered = time.monotonic()
        again.wait_for(("http://[0-9.]+:%d/" % port).encode())
        wait(driver, "return !document.getElementById('connection').classList.contains('show') && "
                     "document.getElementById('state').textContent === 'Running';")
        wait(driver, laps_one)
        print("page back %.1f s after the resume's Y" % (time.monotonic() - answered))
    finally:
        if driver is not None:
            driver.quit()
        if again is not None:
            again.end()
        timer.end()


def check_results_sheet_of_edge_runs(program, driver, work):
    """A run the model can hold at its edges renders: a double press (a lap of 0.00), a track
    length typed negative and then near the largest number, a name that reads as markup."""
    names = ['"</script>\\"& "', '"Blue 7      "'] + ['"%s"' % ("\\x00" * 12)] * 6
    lines = ["korvelin-journal 2", "10:00:00.00 setup metric -0.75 %s practice" % " ".join(names),
             "10:00:00.00 start 36000", "10:00:01.00 press 1 36001", "10:00:02.00 press 2 36002",
             "10:01:00.00 press 2 36060", "10:01:01.00 press 1 36061", "10:01:01.00 press 1 36061",
             "10:01:10.00 track 3e+38", "10:02:00.00 finish 36120"]
    journal = os.path.join(work, "edges.txt")
    with open(journal, "w") as out:
        out.write("\n".join(lines) + "\n")
    sheet = os.path.join(work, "edges.html")
    subprocess.run([program, "--results", journal, "-o", sheet], check=True)
    driver.get("file://" + sheet)
    wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 2;")
    # The 0.00 lap is car 1's best and ranks it first; car 2 is 58.00 slower, never less.
    assert cell(driver, 1, "position") == "1", cell(driver, 1, "position")
    assert cell(driver, 1, "best") == "0.00", cell(driver, 1, "best")
    assert cell(driver, 2, "gap") == "+58.00", cell(driver, 2, "gap")
    assert cell(driver, 1, "identifier") == '</script>"&', cell(driver, 1, "identifier")
    # Practice on a phone: the best lap on the name's line.
    check_layout(driver, "file://" + sheet, 2, 390, 844, True)


def journal_line(clock, event):
    seconds = int(clock)
    return "%02d:%02d:%02d.%02d %s\n" % (seconds // 3600, seconds // 60 % 60, seconds % 60,
                                         round((clock - seconds) * 100) % 100, event)


def three_kart_journal(path):
    """A race of 20 laps of three named karts, three laps each done."""
    names = " ".join(['"Kart 1      "', '"Kart 2      "', '"Kart 3      "'] + ['"%s"' % ("\\x00" * 12)] * 5)
    text = ("korvelin-journal 2\n" + journal_line(36000, "setup metric 1.25 %s laps 20" % names) +
            journal_line(36000, "start 36000"))
    for lap in range(4):
        for car in (1, 2, 3):
            clock = 36001 + lap * 60 + car * 0.5
            text += journal_line(clock, "press %d %.2f" % (car, clock))
    with open(path, "w") as out:
        out.write(text)


# What the page shows of the run, as texts to compare: each car's row but its running lap,
# the lap table's cells and every element of the charts with its box.
PAGE_TABLE = """return Array.from(document.querySelectorAll('#standings tr[data-car]')).map(function (tr) {
    return tr.dataset.car + ':' + Array.from(tr.querySelectorAll('[data-field]')).filter(function (c) {
      return c.dataset.field !== 'running'; }).map(function (c) { return c.textContent; }).join('|');
  }).concat(Array.from(document.querySelectorAll('#grid tr')).map(function (tr) {
    return Array.from(tr.cells).map(function (c) { return c.className + ':' + c.textContent; }).join('|');
  })).concat(Array.from(document.querySelectorAll('#charts svg *')).map(function (e) {
    var box = e.getBBox();
    return e.tagName + ' ' + (e.getAttribute('data-car') || e.getAttribute('data-label-of') || e.textContent) + ' ' +
      [box.x, box.y, box.width, box.height].map(function (v) { return v.toFixed(2); }).join(',');
  }));"""


def check_changes_end_as_a_fresh_page(program, driver, work):
    """The page applies each press's change to the document it holds: after a rename to a name
    that reads as markup, a pass, a press taken back, a lap that adds a row to the lap table and
    a split, its standings, lap table and charts are the ones a fresh load shows, the name as
    text."""
    directory = os.path.join(work, "changes")
    os.makedirs(directory)
    path = os.path.join(directory, "korvelin-journal-20240501-100000.txt")
    three_kart_journal(path)
    line = journal_line
    live = Live(program, directory)
    try:
        driver.get("http://127.0.0.1:%d/" % live.port)
        wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 3;")
        changes = [line(36240, 'name 2 "<i>Kart</i>&"'),
                   line(36241.4, "press 3 36241.40"),  # car 3 passes cars 1 and 2
                   line(36242, "press 2 36242.00"),
                   line(36243, "withdraw 2 36242.00"),  # taken back
                   line(36243.5, "press 1 36243.50"),
                   line(36301.4, "press 3 36301.40"),  # the leader's fifth lap: a new row
                   line(36302, "split 3 36301.40")]  # and its last lap made two
        for change in changes:
            with open(path, "a") as out:
                out.write(change)
            time.sleep(0.15)
        wait(driver, "return document.querySelector('#standings tr[data-car=\"1\"] [data-field=\"laps\"]').textContent === '4' && "
                     "document.querySelector('#standings tr[data-car=\"3\"] [data-field=\"laps\"]').textContent === '6';")
        assert cell(driver, 2, "identifier") == "<i>Kart</i>&", cell(driver, 2, "identifier")
        assert driver.execute_script("return document.querySelectorAll('#standings i').length;") == 0
        changed = driver.execute_script(PAGE_TABLE)
        assert [row.split(":")[0] for row in changed[:3]] == ["3", "1", "2"], changed
        # The lap table's head and a row for each of the leader's six laps follow the cars.
        assert len([row for row in changed if row.startswith(":")]) == 7, changed
        driver.get("http://127.0.0.1:%d/" % live.port)
        wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 3;")
        fresh = driver.execute_script(PAGE_TABLE)
        assert changed == fresh, "after the changes %r, a fresh page %r" % (changed, fresh)
    finally:
        live.end()


def check_pit_timer(timer, driver, output):
    """Home and F2 mark car 2 into the pit lane: its row shows PIT and a timer that counts in
    the page on its own, its stop and its stint, and the stint tables come into view; the same
    again marks it out, and its second stint counts from the exit."""
    assert driver.execute_script("return document.body.getAttribute('data-pits');") == "false"
    assert driver.execute_script("return document.getElementById('stints').hidden;")
    timer.send("Home")
    timer.send("F2")
    wait(driver, "return document.querySelector('#standings tr[data-car=\"2\"]').getAttribute('data-in-pit') === 'true';")
    entered = time.monotonic()
    shown = cell(driver, 2, "running")
    assert re.fullmatch(r"PIT 0:0\d", shown), shown
    # The timer counts between messages: no journal line comes while the car stands.
    wait(driver, "return document.querySelector('#standings tr[data-car=\"2\"] [data-field=\"running\"]').textContent === 'PIT 0:02';")
    assert 1 <= time.monotonic() - entered <= 4, "PIT 0:02 after %.1f s" % (time.monotonic() - entered)
    assert cell(driver, 2, "stops") == "1", cell(driver, 2, "stops")
    assert re.fullmatch(r"Stint 1 \d+:\d\d", cell(driver, 2, "stint")), cell(driver, 2, "stint")
    assert cell(driver, 1, "stops") == "", cell(driver, 1, "stops")
    assert not cell(driver, 1, "running").startswith("PIT"), cell(driver, 1, "running")
    assert driver.execute_script("return document.body.getAttribute('data-pits');") == "true"
    # The pit cells show now (on a phone, in the row's second line).
    shown = driver.execute_script("return ['stops', 'stint'].map(function (f) { return getComputedStyle("
                                  "document.querySelector('#standings tr[data-car=\"2\"] [data-field=\"' + f + '\"]')).display; });")
    assert "none" not in shown, shown
    assert not driver.execute_script("return document.getElementById('stints').hidden;")
    tables = driver.execute_script("return Array.prototype.map.call(document.querySelectorAll('.stintcar'),"
                                   " function (d) { return d.getAttribute('data-car'); });")
    assert sorted(tables) == ["1", "2"], tables
    driver.save_screenshot(os.path.join(output, "live-page-pit.png"))
    timer.send("Home")
    timer.send("F2")
    wait(driver, "return document.querySelector('#standings tr[data-car=\"2\"]').getAttribute('data-in-pit') === 'false';")
    wait(driver, "return /^Stint 2 0:0\\d$/.test(document.querySelector('#standings tr[data-car=\"2\"] [data-field=\"stint\"]').textContent);")
    running = cell(driver, 2, "running")
    assert re.fullmatch(r"\d+:\d\d", running), running
    stints = driver.execute_script("return document.querySelectorAll('.stintcar[data-car=\"2\"] tbody tr').length;")
    assert stints == 2 + 2, "car 2's stint and driver rows: %d" % stints
def long_race_journal(directory, hours, pits=False):
    """A day-long race of eight named cars that has run hours (a lap each 40 s, the cars about
    5 s apart), written as the timer writes its journal and ending a minute before the computer's
    time of day, so that the presses after its resume come after every lap. With pits, a team
    race of eight teams of three drivers whose cars each stop for 40 s about every 50 minutes,
    the first once the pits have opened half an hour in. Its file's name."""
    length = min(hours * 3600.0, 86400.0 - 600)
    now = time.time()
    began = time.localtime(now - length - 60)
    start = began.tm_hour * 3600 + began.tm_min * 60 + began.tm_sec

    def line(clock, event):
        clock %= 86400
        seconds = int(clock)
        return "%02d:%02d:%02d.%02d %s\n" % (seconds // 3600, seconds // 60 % 60, seconds % 60,
                                             round((clock - seconds) * 100) % 100, event)

    names = " ".join('"%-12s"' % ("Driver %d Kart" % car)[:12] for car in range(1, 9))
    parts = ["korvelin-journal %d\n" % (4 if pits else 3), line(start, "setup metric 1.25 %s time 86399" % names)]
    if pits:
        parts.append(line(start, "rules 30 20 3600 14400 1800 1800"))
        for car in range(1, 9):
            parts.append(line(start, 'entry %d "Endurance team number %d" "Club" "Driver %dA" "Driver %dB" "Driver %dC"'
                              % (car, car, car, car, car)))
    parts.append(line(start, "start %d" % start))
    events = []
    for car in range(1, 9):
        clock = start + car * 5.137  # each car's clocks at a point of the second of its own
        lap = 0
        while clock < start + length:
            events.append((clock, "press %d %.2f" % (car, clock % 86400)))
            if pits and lap >= 45 and (lap - 45 - car * 3) % 75 == 0 and clock + 80 < start + length:
                events.append((clock + 10, "pit-in %d %.2f" % (car, (clock + 10) % 86400)))
                events.append((clock + 50, "pit-out %d %.2f" % (car, (clock + 50) % 86400)))
                clock += 40
            clock += 40
            lap += 1
    events.sort(key=lambda e: e[0])
    parts.extend(line(clock, event) for clock, event in events)
    name = time.strftime("korvelin-journal-%Y%m%d-%H%M%S.txt", began)
    with open(os.path.join(directory, name), "w") as out:
        out.write("".join(parts))
    return name


def bench_long_race(program, hours, presses):
    """The timer resumed hours into a long race with --live, the page open in chromium: presses
    of car 1 timed from the key to its changed row."""
    work = tempfile.mkdtemp(prefix="korvelin-browser-bench-")
    timer = Timer(program, work, ["--resume", long_race_journal(work, hours), "--live=0"])
    driver = None
    try:
        port = int(timer.wait_for(rb"http://[0-9.]+:(\d+)/").group(1))
        timer.wait_for(rb"ELAPSED TIME")
        driver = browser(os.path.join(work, "profile"))
        driver.get("http://127.0.0.1:%d/" % port)
        wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 8 && "
                     "document.getElementById('state').textContent === 'Running';")
        times = timed_presses(timer, driver, 1, presses, "F1")
        print("press to changed row in chromium at hour %g over %d presses: p50 %.1f ms, p99 %.1f ms, worst %.1f ms"
              % (hours, len(times), percentile(times, 50), percentile(times, 99), max(times)))
        return 0
    finally:
        if driver is not None:
            driver.quit()
        timer.end()
        shutil.rmtree(work, ignore_errors=True)


IDLE_METRICS = ["TaskDuration", "ScriptDuration", "RecalcStyleDuration", "LayoutDuration",
                "RecalcStyleCount", "LayoutCount"]


def bench_idle_page(program, hours, seconds, pits):
    """The timer resumed hours into a long race with --live (with pits, a team race with its
    stops), its page at a phone's size in chromium, and nothing pressed: what the page costs
    the phone while it only shows the clocks going on."""
    work = tempfile.mkdtemp(prefix="korvelin-browser-idle-")
    timer = Timer(program, work, ["--resume", long_race_journal(work, hours, pits), "--live=0"])
    driver = None
    try:
        port = int(timer.wait_for(rb"http://[0-9.]+:(\d+)/").group(1))
        timer.wait_for(rb"ELAPSED TIME")
        driver = browser(os.path.join(work, "profile"))
        set_viewport(driver, 390, 844, True)
        driver.get("http://127.0.0.1:%d/" % port)
        wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 8 && "
                     "document.getElementById('state').textContent === 'Running';")
        time.sleep(2)  # the first message's rendering and the row's flash over
        driver.execute_cdp_cmd("Performance.enable", {})

        def metrics():
            got = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
            return {m["name"]: m["value"] for m in got}

        before = metrics()
        began = time.monotonic()
        elapsed = driver.execute_script("return document.getElementById('elapsed').textContent;")
        deadline = began + seconds
        while time.monotonic() < deadline:
            timer.pump(min(0.5, max(0, deadline - time.monotonic())))
        after = metrics()
        took = time.monotonic() - began
        # The clock went on meanwhile: the page that costs less still shows the time.
        assert driver.execute_script("return document.getElementById('elapsed').textContent;") != elapsed
        per = {name: (after.get(name, 0) - before.get(name, 0)) / took for name in IDLE_METRICS}
        print("idle page in chromium at hour %g%s over %.1f s, per second: main-thread tasks %.2f ms, "
              "script %.2f ms, style recalculation %.2f ms (%.1f times), layout %.2f ms (%.1f times)"
              % (hours, ", pits" if pits else "", took, per["TaskDuration"] * 1000, per["ScriptDuration"] * 1000,
                 per["RecalcStyleDuration"] * 1000, per["RecalcStyleCount"],
                 per["LayoutDuration"] * 1000, per["LayoutCount"]))
        return 0
    finally:
        if driver is not None:
            driver.quit()
        timer.end()
        shutil.rmtree(work, ignore_errors=True)


class CuttableLink:
    """A TCP relay on 127.0.0.1 to port, as the Wi-Fi between a phone and the server: cut()
    closes every connection through it and those that come until restore()."""

    def __init__(self, port):
        self.upstream = port
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.cut_off = False
        self.open = []
        self.lock = threading.Lock()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                if self.cut_off:
                    client.close()
                    continue
                server = socket.create_connection(("127.0.0.1", self.upstream))
                self.open += [client, server]
            for a, b in ((client, server), (server, client)):
                threading.Thread(target=self.pump, args=(a, b), daemon=True).start()

    @staticmethod
    def pump(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def cut(self):
        with self.lock:
            self.cut_off = True
            for s in self.open:
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                s.close()
            self.open = []

    def restore(self):
        with self.lock:
            self.cut_off = False

    def close(self):
        self.cut()
        self.listener.close()


def check_a_page_that_missed_messages_catches_up(program, work):
    """A page whose link to the server is cut while three presses are made: back, its new
    stream names the last message it had, gets only the changes after it (no whole document),
    and ends with the table, lap table and charts of a fresh load."""
    directory = os.path.join(work, "missed")
    os.makedirs(directory)
    path = os.path.join(directory, "korvelin-journal-20240501-100000.txt")
    three_kart_journal(path)
    live = Live(program, directory)
    link = CuttableLink(live.port)
    driver = browser(os.path.join(work, "profile-missed"), network_log=True)
    try:
        driver.get("http://127.0.0.1:%d/" % link.port)
        wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 3;")
        # A message after the first, so that the page has an id to name.
        with open(path, "a") as out:
            out.write(journal_line(36240.5, "press 1 36240.50"))
        wait(driver, "return document.querySelector('#standings tr[data-car=\"1\"] [data-field=\"laps\"]').textContent === '4';")
        driver.execute_cdp_cmd("Network.enable", {})
        driver.get_log("performance")  # what came before
        link.cut()
        wait(driver, "return document.getElementById('connection').classList.contains('show');")
        for change in [journal_line(36241.4, "press 3 36241.40"), journal_line(36242, "press 2 36242.00"),
                       journal_line(36300.2, "press 1 36300.20")]:
            with open(path, "a") as out:
                out.write(change)
            time.sleep(0.2)
        link.restore()
        wait(driver, "return !document.getElementById('connection').classList.contains('show') && "
                     "document.querySelector('#standings tr[data-car=\"1\"] [data-field=\"laps\"]').textContent === '5';")
        streams, messages = [], []
        for entry in driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                url = urllib.parse.urlsplit(message["params"]["request"]["url"])
                if url.path == "/events":
                    streams.append(urllib.parse.parse_qs(url.query))
            elif message.get("method") == "Network.eventSourceMessageReceived":
                messages.append(json.loads(message["params"]["data"])["format"])
        assert streams and all("lastEventId" in query for query in streams), streams
        assert messages and set(messages) == {"korvelin-standings-change"}, messages
        caught_up = driver.execute_script(PAGE_TABLE)
        driver.get("http://127.0.0.1:%d/" % live.port)
        wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 3;")
        fresh = driver.execute_script(PAGE_TABLE)
        assert caught_up == fresh, "after the missed messages %r, a fresh page %r" % (caught_up, fresh)
    finally:
        driver.quit()
        link.close()
        live.end()


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    program, output = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    bench = int(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[3] == "--bench" else 0
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("chromium or chromium-driver is not installed: skipped")
        return 77
    if len(sys.argv) > 6 and sys.argv[3] == "--idle" and sys.argv[5] == "--hours":
        return bench_idle_page(program, float(sys.argv[6]), float(sys.argv[4]), sys.argv[7:8] == ["--pits"])
    if bench and len(sys.argv) > 6 and sys.argv[5] == "--hours":
        return bench_long_race(program, float(sys.argv[6]), bench)
    os.makedirs(output, exist_ok=True)
    work = tempfile.mkdtemp(prefix="korvelin-browser-")
    port = None
    # A race of an hour: ranked by laps and crossings, and no flag falls while the test runs.
    # The server's port is the one the system picks, read from row 2.
    timer = Timer(program, work, ["--race", "1h", "--live=0", "--title", "Club day: heat 1"])
    driver = None
    try:
        timer.wait_for(rb"FOR ENGLISH")
        timer.send("m\r")
        timer.wait_for(rb"QUIT")
        port = int(timer.wait_for(rb"http://[0-9.]+:(\d+)/").group(1))  # row 2: "Live: http://ADDRESS:PORT/"

        driver = browser(os.path.join(work, "profile"))
        driver.get("http://127.0.0.1:%d/" % port)
        wait(driver, "return document.getElementById('state').textContent === 'Waiting for the start';")

        mark = len(timer.output)
        timer.send("2")
        timer.wait_for(rb"CONTINUE", mark)
        mark = len(timer.output)
        timer.send("9")
        timer.wait_for(rb"ELAPSED TIME", mark)
        # On the timing screen before F9 the page shows the coming session.
        wait(driver, "return document.getElementById('state').getAttribute('data-state') === 'ready';")
        assert driver.execute_script("return document.getElementById('session').textContent;") == "1-hour race"
        timer.send("F9")
        wait(driver, "return document.getElementById('state').textContent === 'Running';")
        assert driver.execute_script("return document.getElementById('session').textContent;") == "1-hour race"
        assert driver.execute_script("return document.getElementById('title').textContent;") == "Club day: heat 1"
        assert driver.execute_script("return document.getElementById('flag').textContent;") == "Green flag"
        assert driver.execute_script("return document.getElementById('classified').textContent;").startswith("Classified by laps")
        assert re.fullmatch(r"1:00:00 to go|59:\d\d to go", driver.execute_script("return document.getElementById('togo').textContent;"))

        timer.send("F1")  # car 1 starts its first lap
        wait(driver, "return !!document.querySelector('#standings tr[data-car=\"1\"]');")
        row = driver.find_element(By.CSS_SELECTOR, '#standings tr[data-car="1"]')
        assert cell(driver, 1, "laps") == "0" and cell(driver, 1, "position") == "1"
        time.sleep(1.1)
        timer.send("F2")
        wait(driver, "return !!document.querySelector('#standings tr[data-car=\"2\"]');")
        timer.send("F1")  # car 1's first lap
        wait(driver, "return document.querySelector('#standings tr[data-car=\"1\"] [data-field=\"laps\"]').textContent === '1';")
        # The same row element, changed in place, with its lap in the last and best cells.
        assert driver.execute_script("return document.querySelector('#standings tr[data-car=\"1\"]') === arguments[0];", row)
        assert re.fullmatch(r"1\.\d\d", cell(driver, 1, "last")), cell(driver, 1, "last")
        assert cell(driver, 1, "best") == cell(driver, 1, "last")
        assert cell(driver, 2, "gap") == "+1 lap", cell(driver, 2, "gap")
        time.sleep(0.3)
        timer.send("F2")
        car2_lap_started = time.monotonic()
        wait(driver, "return document.querySelector('#standings tr[data-car=\"2\"] [data-field=\"laps\"]').textContent === '1';")
        assert cell(driver, 2, "position") == "2"
        assert re.fullmatch(r"\+\d\.\d\d", cell(driver, 2, "gap")), cell(driver, 2, "gap")
        assert re.fullmatch(r"\+\d\.\d\d", cell(driver, 2, "interval"))

        times = timed_presses(timer, driver, 1, bench if bench else 5, "F1")
        if bench:
            print("press to changed row in chromium over %d presses: p50 %.1f ms, p99 %.1f ms, worst %.1f ms"
                  % (len(times), percentile(times, 50), percentile(times, 99), max(times)))

        # Insert and F1 split car 1's last lap: one more lap, its halves marked on the page.
        laps = int(cell(driver, 1, "laps"))
        timer.send("Insert")
        timer.send("F1")
        wait(driver, "return document.querySelector('#standings tr[data-car=\"1\"] [data-field=\"laps\"]').textContent === arguments[0];", str(laps + 1))

        # The charts have a line for each car; a tap shows a car's laps.
        assert driver.execute_script("return document.querySelectorAll('#lapchart [data-car]').length;") == 2
        assert driver.execute_script("return document.querySelectorAll('#timechart [data-car]').length;") == 2
        row.click()
        wait(driver, "return !!document.querySelector('tr[data-laps-of=\"1\"]');")
        assert driver.execute_script("return document.querySelectorAll('tr[data-laps-of=\"1\"] .flag[data-flag=\"split\"]').length;") == 2
        # The elapsed time and the running lap tick in the page without a message.
        first = driver.execute_script("return document.getElementById('elapsed').textContent;")
        wait(driver, "return document.getElementById('elapsed').textContent !== arguments[0];", first)
        # They write only what changed: the elapsed time once a second, the flag not at all.
        driver.execute_script("window.writes = {elapsed: 0, flag: 0, togo: 0}; Object.keys(window.writes).forEach(function (id) {"
                              " new MutationObserver(function (r) { window.writes[id] += r.length; }).observe("
                              "document.getElementById(id), {childList: true, characterData: true, subtree: true, attributes: true}); });")
        time.sleep(3)
        writes = driver.execute_script("return window.writes;")
        assert 2 <= writes["elapsed"] <= 4 and 2 <= writes["togo"] <= 4 and writes["flag"] == 0, writes
        # Car 2's running lap counts from its last press, however long the presses above took.
        running = cell(driver, 2, "running") or ""
        since_press = time.monotonic() - car2_lap_started
        assert re.fullmatch(r"\d+:\d\d", running), running
        minutes, seconds = running.split(":")
        shown = int(minutes) * 60 + int(seconds)
        assert since_press - 2 <= shown <= since_press + 1, "running lap %s after %.1f s" % (running, since_press)
        screenshot = os.path.join(output, "live-page.png")
        driver.save_screenshot(screenshot)
        assert os.path.getsize(screenshot) > 5000
        check_pit_timer(timer, driver, output)

        timer.send("F10")
        wait(driver, "return document.getElementById('state').textContent === 'Finished';")
        assert cell(driver, 1, "running") == ""

        # The results sheet of the same journal, opened from the disk, and printed on A4.
        journal = [name for name in os.listdir(work) if name.startswith("korvelin-journal-")][0]
        sheet = os.path.join(work, "results.html")
        subprocess.run([program, "--results", os.path.join(work, journal), "-o", sheet], check=True)
        driver.get("file://" + sheet)
        wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 2;")
        assert driver.execute_script("return document.getElementById('state').textContent;") == "Finished"
        assert driver.execute_script("return document.querySelectorAll('#grid tbody tr').length;") == int(cell(driver, 1, "laps"))
        # The public sheet leaves the operator's marks out; --marks shows them.
        assert driver.execute_script("return document.querySelectorAll('.flag').length;") == 0
        subprocess.run([program, "--results", os.path.join(work, journal), "--marks", "-o", sheet], check=True)
        driver.get("file://" + sheet)
        wait(driver, "return document.querySelectorAll('#standings tr[data-car]').length === 2;")
        assert driver.execute_script("return document.querySelectorAll('#grid .flag[data-flag=\"split\"]').length;") == 2
        pdf = driver.print_page()
        assert len(pdf) > 1000
        check_results_sheet_prints_on_one_a4_page(program, driver, work, output)
        check_results_sheet_of_edge_runs(program, driver, work)
        check_sheet_reads_without_scripts(program, driver, work)
        check_sheet_charts_and_print(program, driver, work)
        check_layouts(program, driver, work, output)
        check_classes(program, driver, work, output)
        check_breaches(program, driver, work)
        check_day_heading_and_sheet(program, driver, work)
        check_page_comes_back_after_503(program, work, output)
        check_changes_end_as_a_fresh_page(program, driver, work)
        check_a_page_that_missed_messages_catches_up(program, work)
        check_page_comes_back_after_a_resume(program, work)
        print("browser test passed; screenshot " + screenshot)
        return 0
    finally:
        if driver is not None:
            driver.quit()
        timer.end()
        # korvelin-live ends with the timer.
        deadline = time.monotonic() + PATIENCE
        while port is not None and time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                time.sleep(0.05)
            except OSError:
                break
        else:
            if port is not None:
                print("korvelin-live still listens after the timer ended")
                sys.exit(1)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
