#!/usr/bin/python3
"""The explorer's page in headless Chromium, used as a person uses it.

    browser_test.py EXPLORE SWEEP [SCREENSHOTS]

Starts EXPLORE (logistic-map-explore) on a free port, drags a rectangle,
goes back, clicks an r, opens windows 10^-18 and 10^-29 wide and an address
with a bad parameter, fits x, turns the wheel, presses keys, lays the page
out in several window sizes and device pixel ratios, and checks what the
page shows, on the screen pixel for pixel, against what the server's
/density, /measure and /orbit return and what SWEEP (logistic-map-sweep)
writes.  Prints the time from a zoom to its picture on the screen.  With
SCREENSHOTS, a folder, saves the default view at the viewports of 1280 x
720, 1400 x 1000 (explorer.png) and 1920 x 1080 windows, and a deep
window after fit x (explorer-deep.png) there.
"""
import base64
import decimal
import io
import json
import math
import os
import re
import select
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import urllib.request
from fractions import Fraction

import numpy
from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

EXPLORE = sys.argv[1]
SWEEP = sys.argv[2]
SCREENSHOTS = sys.argv[3] if len(sys.argv) > 3 else None
# The frame's size, a cell a device pixel of the diagram: the page's, read
# at each settled state.  The window is 1500 x 1400 unless a case sets a
# viewport of its own, wide enough for the columns the cases click.
COLUMNS, ROWS = None, None
WAIT_SECONDS = 60
# How often a wait looks again: Selenium's half a second, after each of the
# many states a case waits for, adds up to a third of the run; much more
# often, the looks take processor time from the page they wait for.
POLL_SECONDS = 0.1
# The viewports of a 1400 x 1000 and a 1280 x 720 window in Chromium.
VIEWPORTS = [(1400, 857), (1280, 577)]
# The screens the diagram is drawn at, a frame cell for each device pixel.
SCREENS = [(1280, 720), (1400, 857), (1920, 1080)]
SUPERSCRIPT = str.maketrans("⁻⁰¹²³⁴⁵⁶⁷⁸⁹", "-0123456789")


def exact_decimal(binary):
    """A Fraction whose denominator is a power of two, as the Decimal it is."""
    scale = binary.denominator.bit_length() - 1
    with decimal.localcontext(decimal.Context(prec=decimal.MAX_PREC)):
        return decimal.Decimal(binary.numerator * 5 ** scale).scaleb(-scale)


def waiting(browser):
    return WebDriverWait(browser, WAIT_SECONDS, poll_frequency=POLL_SECONDS)


def start_server():
    process = subprocess.Popen([EXPLORE], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    ready, _, _ = select.select([process.stdout], [], [], WAIT_SECONDS)
    if not ready:
        process.kill()
        raise AssertionError("the explorer printed no address")
    return process, process.stdout.readline().decode().strip()


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1500,1400",
                 "--force-device-scale-factor=1"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


# A canvas's pixels, red, green and blue, base64-encoded, its size and its
# box on the page.
CANVAS_PIXELS = """
const canvas = document.getElementById(arguments[0]);
const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
const rgb = new Uint8Array(data.length / 4 * 3);
for (let at = 0, to = 0; at < data.length; at += 4, to += 3) {
  rgb[to] = data[at];
  rgb[to + 1] = data[at + 1];
  rgb[to + 2] = data[at + 2];
}
// A string a character a byte, in chunks: a screen of pixels a string each
// takes seconds, and a call takes only so many arguments.
const chunks = [];
for (let at = 0; at < rgb.length; at += 0x8000) {
  chunks.push(String.fromCharCode.apply(null, rgb.subarray(at, at + 0x8000)));
}
// The content box, inside the border.
const box = canvas.getBoundingClientRect();
const style = getComputedStyle(canvas);
const [left, top] = [parseFloat(style.borderLeftWidth), parseFloat(style.borderTopWidth)];
const width = box.width - left - parseFloat(style.borderRightWidth);
const height = box.height - top - parseFloat(style.borderBottomWidth);
return [canvas.width, canvas.height, box.left + left, box.top + top, width, height,
        btoa(chunks.join(''))];
"""

# The page's own script state, read as the page draws it.
NON_WHITE_MASK = """
const canvas = document.getElementById('frame');
const [columns, rows] = [canvas.width, canvas.height];
const data = canvas.getContext('2d').getImageData(0, 0, columns, rows).data;
// The digits as bytes, decoded once: a string grown a digit at a time is slow.
const mask = new Uint8Array(columns * rows);
for (let row = 0; row < rows; ++row) {
  const y = rows - 1 - row;
  for (let column = 0; column < columns; ++column) {
    const at = 4 * (y * columns + column);
    mask[row * columns + column] =
      data[at] === 255 && data[at + 1] === 255 && data[at + 2] === 255 ? 48 : 49;
  }
}
return new TextDecoder().decode(mask);
"""


class Explorer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.url = start_server()
        cls.profile = tempfile.TemporaryDirectory()
        cls.browser = start_browser(cls.profile.name)
        cls.browser.set_script_timeout(WAIT_SECONDS)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.terminate()
        cls.server.wait(timeout=WAIT_SECONDS)
        cls.profile.cleanup()

    # ---- helpers ----

    def open(self, address):
        self.browser.get(urllib.parse.urljoin(self.url, address))
        return self.wait_for_state()

    def wait_for_state(self):
        """"refused", or "ready" once the picture is that of the view in the
        address at the diagram's size on the screen."""
        def settled(browser):
            state, frame, address, size, canvas, layout = browser.execute_script(
                "const canvas = document.getElementById('frame');"
                "return [document.body.dataset.state, document.body.dataset.frame,"
                " location.pathname + location.search, document.body.dataset.size,"
                " `${canvas.width}x${canvas.height}`, document.body.dataset.layout]")
            if state == "refused":
                return state
            # A window resized has its new frame asked for once the resizing pauses.
            if state == "ready" and frame == address and size == canvas and layout is None:
                global COLUMNS, ROWS
                COLUMNS, ROWS = map(int, size.split("x"))
                return state
            return None

        return waiting(self.browser).until(settled)

    def view(self):
        query = urllib.parse.urlsplit(self.browser.current_url).query
        return dict(urllib.parse.parse_qsl(query, keep_blank_values=True))

    def fetch(self, path, parameters):
        with urllib.request.urlopen(f"{self.url.rstrip('/')}{path}?"
                                    f"{urllib.parse.urlencode(parameters)}") as reply:
            return reply.read()

    def density_of(self, view):
        """/density's counts of the view's frame, a list of rows from x near 0."""
        parameters = {"from": view["from"], "to": view["to"], "r-count": COLUMNS,
                      "x0": view["x0"], "skip": view["skip"], "points": view["points"],
                      "density": f"{COLUMNS}x{ROWS}"}
        if (Fraction(view["x-from"]), Fraction(view["x-to"])) != (0, 1):
            parameters.update({"x-from": view["x-from"], "x-to": view["x-to"]})
        lines = self.fetch("/density", parameters).decode().splitlines()
        self.assertTrue(lines[0].startswith(f"# density: {COLUMNS} columns of r from "))
        return [[int(count) for count in line.split()] for line in lines[1:]]

    def overlay_point(self, column, y):
        """The overlay and the offsets of a cell of the frame from its centre, as Selenium
        takes them: the window is wide enough for a pixel a cell."""
        overlay = self.browser.find_element(By.ID, "overlay")
        self.assertEqual({"width": COLUMNS, "height": ROWS}, overlay.size)
        return overlay, column - COLUMNS // 2, y - ROWS // 2

    def frame_attribute(self):
        return self.browser.find_element(By.TAG_NAME, "body").get_attribute("data-frame")

    def ticks(self, axis):
        return [tick.text for tick in self.browser.find_elements(By.CSS_SELECTOR, f"#{axis} .tick")]

    def module_value(self, module, expression):
        """A value of the page's own state: module's exports are m."""
        return self.browser.execute_async_script(
            f"import('/{module}').then((m) => arguments[0]({expression}))")

    def wait_for(self, condition):
        return waiting(self.browser).until(lambda browser: condition())

    def console_errors(self):
        """The errors the page has logged since the last call."""
        return [entry["message"] for entry in self.browser.get_log("browser")
                if entry["level"] == "SEVERE"]

    def sweep(self, *arguments):
        return subprocess.run([SWEEP, *arguments], check=True, stdout=subprocess.PIPE).stdout

    def rectangle(self, element_id):
        return self.browser.execute_script(
            "const b = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return {left: b.left, right: b.right, top: b.top, bottom: b.bottom};", element_id)

    def tick_boxes(self, axis):
        return self.browser.execute_script(
            "return [...document.querySelectorAll(`#${arguments[0]} .tick`)].map((t) => {"
            " const b = t.getBoundingClientRect();"
            " return {text: t.textContent, left: b.left, right: b.right, top: b.top,"
            " bottom: b.bottom}; })", axis)

    def assert_within_viewport(self, box, name):
        width, height = self.browser.execute_script("return [innerWidth, innerHeight]")
        self.assertGreaterEqual(box["left"], 0, name)
        self.assertGreaterEqual(box["top"], 0, name)
        self.assertLessEqual(box["right"], width, name)
        self.assertLessEqual(box["bottom"], height, name)

    def set_viewport(self, width, height, ratio=1):
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})

    def wait_for_measures(self):
        return self.wait_for(lambda: self.browser.execute_script(
            "return document.body.dataset.measures === location.pathname + location.search"))

    def check_round_ticks(self, axis, title_id, low, high):
        """The axis's ticks: at least three, equally spaced by 1, 2 or 5 times a
        power of ten, at multiples of it within [low, high], labelled exactly,
        the labels apart; an offset label counts from the base in the title.
        Returns the labels."""
        boxes = self.tick_boxes(axis)
        title = self.browser.find_element(By.ID, title_id).text
        base = Fraction(title.split(" − ")[1]) if " − " in title else 0
        values = []
        for box in boxes:
            # Offsets in normalised form: a significand from 1 to 10, no
            # trailing zero.
            offset = re.fullmatch(r"(\d+(?:\.\d+)?)×10([⁻⁰¹²³⁴⁵⁶⁷⁸⁹]+)", box["text"])
            if offset:
                self.assertNotEqual(0, base, title)
                self.assertRegex(offset[1], r"^[1-9](\.\d*[1-9])?$")
                exponent = int(offset[2].translate(SUPERSCRIPT))
                values.append(base + Fraction(offset[1]) * Fraction(10) ** exponent)
            else:
                values.append(base + Fraction(box["text"]))
            self.assertLessEqual(len(box["text"]), 12, box["text"])
        self.assertGreaterEqual(len(values), 3, boxes)
        step = values[1] - values[0]
        self.assertEqual([step] * (len(values) - 1),
                         [b - a for a, b in zip(values, values[1:])])
        exponent = math.floor(math.log10(step))
        self.assertIn(step / Fraction(10) ** exponent, (1, 2, 5))
        self.assertEqual([0] * len(values), [value % step for value in values])
        self.assertTrue(Fraction(low) <= values[0] and values[-1] <= Fraction(high), values)
        horizontal = axis == "r-axis"
        for a, b in zip(boxes, boxes[1:]):
            if horizontal:
                self.assertLess(a["right"], b["left"], (a, b))
            else:
                self.assertLess(b["bottom"], a["top"], (a, b))
        return [box["text"] for box in boxes]

    def check_picture_is_the_counts(self, view):
        counts = self.density_of(view)
        expected = "".join("1" if count else "0" for row in counts for count in row)
        self.assertEqual(expected, self.browser.execute_script(NON_WHITE_MASK))

    # ---- the cases, in the order a person would go ----

    def setUp(self):
        self.console_errors()  # what the cases before have logged

    def test_1_drag_zooms_and_back_returns(self):
        self.assertEqual("ready", self.open("/"))
        start_frame = self.frame_attribute()
        start_view = {"from": "2.8", "to": "4"}
        # Columns 600 to 900, the upper half of x.
        overlay, x0, y0 = self.overlay_point(600, 100)
        _, x1, y1 = self.overlay_point(900, 400)
        ActionChains(self.browser).move_to_element_with_offset(overlay, x0, y0).click_and_hold() \
            .move_to_element_with_offset(overlay, x1, y1).release().perform()
        self.assertEqual("ready", self.wait_for_state())
        milliseconds = self.browser.find_element(By.TAG_NAME, "body").get_attribute(
            "data-zoom-milliseconds")
        print(f"\nzoom to picture on the screen: {milliseconds} ms", file=sys.stderr)

        view = self.view()
        # The new bounds are exact decimals at the dragged ones, give or take
        # the pixel the pointer lands on.
        low, high = Fraction(start_view["from"]), Fraction(start_view["to"])
        column = (high - low) / (COLUMNS - 1)
        self.assertLess(abs(Fraction(view["from"]) - (low + 600 * column)), column * 11 / 10)
        self.assertLess(abs(Fraction(view["to"]) - (low + 900 * column)), column * 11 / 10)
        # Pixel rows 100 to 400 from the top, both in: x from the lower edge of
        # the cell at 400 to the upper edge of the cell at 100.
        cell = Fraction(11, 10 * ROWS)
        self.assertLess(abs(Fraction(view["x-from"]) - Fraction(ROWS - 401, ROWS)), cell)
        self.assertLess(abs(Fraction(view["x-to"]) - Fraction(ROWS - 100, ROWS)), cell)
        self.check_round_ticks("r-axis", "r-title", view["from"], view["to"])
        self.check_round_ticks("x-axis", "x-title", view["x-from"], view["x-to"])
        self.check_picture_is_the_counts(view)
        self.assertIn(f"--from {view['from']} --to {view['to']} --r-count {COLUMNS}",
                      self.browser.find_element(By.ID, "command").text)

        self.browser.back()
        self.assertEqual("ready", self.wait_for_state())
        self.assertEqual(start_frame, self.frame_attribute())
        self.assertEqual(["2.8", "3", "3.2", "3.4", "3.6", "3.8", "4"], self.ticks("r-axis"))
        self.assertEqual([], self.console_errors())

    def close_orbit(self):
        self.browser.execute_script(
            "if (!document.getElementById('orbit').hidden)"
            " document.getElementById('orbit-close').click()")

    def column_of(self, r, low="2.8", high="4"):
        """The column nearest r in the frame's grid of low to high."""
        return round((Fraction(r) - Fraction(low)) / (Fraction(high) - Fraction(low)) * (COLUMNS - 1))

    def click_column(self, column, y=400):
        """A click on the diagram at a cell, whatever the diagram's size on the screen."""
        overlay = self.browser.find_element(By.ID, "overlay")
        box = self.rectangle("overlay")
        width, height = box["right"] - box["left"], box["bottom"] - box["top"]
        ActionChains(self.browser).move_to_element_with_offset(
            overlay, int(((column + 0.5) / COLUMNS - 0.5) * width),
            int(((y + 0.5) / ROWS - 0.5) * height)).click().perform()

    def wait_for_orbit(self, points):
        """The panel once it lists points values; their rows as [n, x(n)]."""
        def listed():
            if not self.browser.find_element(By.ID, "orbit").is_displayed():
                return None
            rows = self.browser.execute_script(
                "return [...document.querySelectorAll('#orbit-values tbody tr')]"
                ".map((row) => [...row.cells].map((cell) => cell.textContent))")
            return rows if len(rows) == points else None
        return self.wait_for(listed)

    def test_2_click_shows_the_orbit_its_measures_and_its_table(self):
        self.assertEqual("ready", self.open("/"))
        self.addCleanup(self.close_orbit)
        # r = 3.4995 of 2.8 to 4: the period-4 window.
        column = self.column_of("3.4995")
        texts = self.module_value("frame.js", "m.currentFrame().rTexts")
        self.click_column(column)
        rows = self.wait_for_orbit(1000)
        r_text = self.browser.find_element(By.ID, "orbit-r").text
        self.assertEqual(texts[column], r_text)
        orbit = json.loads(self.fetch("/orbit", {"r": r_text, "x0": "0.3", "skip": "1000",
                                                 "points": "1000"}))
        text = lambda element_id: self.browser.find_element(By.ID, element_id).text
        self.assertEqual(("4", "4", "4", "4"), (text("orbit-period"), str(orbit["period"]),
                                                text("orbit-cycle"), str(orbit["cycle"])))
        self.assertEqual(orbit["lyapunov"], text("orbit-lyapunov"))
        # The multiplier where the server gives one.
        multiplier = self.browser.find_element(By.ID, "orbit-multiplier-item")
        self.assertEqual("multiplier" in orbit, multiplier.is_displayed())
        if "multiplier" in orbit:
            self.assertEqual(str(orbit["multiplier"]), text("orbit-multiplier"))
        # One value a row, after its n, in a list no wider than its box.
        self.assertEqual([[str(1000 + k), value] for k, value in enumerate(orbit["values"])], rows)
        self.assertTrue(self.browser.execute_script(
            "const box = document.querySelector('#orbit .values');"
            "return box.scrollWidth <= box.clientWidth"))

        # Fewer points, and their table as the sweep writes it.
        points = self.browser.find_element(By.ID, "orbit-points")
        points.clear()
        points.send_keys("300", Keys.ENTER)
        self.wait_for_orbit(300)
        with tempfile.TemporaryDirectory() as downloads:
            self.browser.execute_cdp_cmd("Page.setDownloadBehavior",
                                         {"behavior": "allow", "downloadPath": downloads})
            self.browser.find_element(By.ID, "orbit-download").click()
            finished = lambda: [name for name in os.listdir(downloads) if name.endswith(".tsv")]
            name = self.wait_for(finished)[0]
            with open(os.path.join(downloads, name), "rb") as table:
                downloaded = table.read()
        self.assertEqual(self.sweep("--r", r_text, "--x0", "0.3", "--skip", "1000",
                                    "--points", "300", "--digits", "21"), downloaded)
        self.assertEqual([], self.console_errors())

    def test_3_a_window_1e_18_wide_has_distinct_r_values(self):
        self.assertEqual("ready", self.open("/?from=3.5699456718&to=3.569945671800000001"))
        texts = self.module_value("frame.js", "m.currentFrame().rTexts")
        self.assertEqual(COLUMNS, len(set(texts)))
        self.assertEqual(["3.5699456718", "3.569945671800000001"], [texts[0], texts[-1]])
        # What the hover shows is the column's own text.
        overlay, x, y = self.overlay_point(1, 400)
        ActionChains(self.browser).move_to_element_with_offset(overlay, x, y).perform()
        self.assertIn(f"r = {texts[1]} ", self.browser.find_element(By.ID, "readout").text)
        mask = self.browser.execute_script(NON_WHITE_MASK)
        self.assertGreater(mask.count("1"), 0)
        self.check_picture_is_the_counts(self.view() | {"x0": "0.3", "skip": "1000",
                                                        "points": "2000", "x-from": "0",
                                                        "x-to": "1"})

        # Deeper still by a drag, the bounds in exact decimals as before.
        start = self.view()
        overlay, x0, y = self.overlay_point(300, 400)
        _, x1, _ = self.overlay_point(900, 400)
        ActionChains(self.browser).move_to_element_with_offset(overlay, x0, y).click_and_hold() \
            .move_to_element_with_offset(overlay, x1, y).release().perform()
        self.assertEqual("ready", self.wait_for_state())
        view = self.view()
        low, high = Fraction(start["from"]), Fraction(start["to"])
        column = (high - low) / (COLUMNS - 1)
        self.assertLess(abs(Fraction(view["from"]) - (low + 300 * column)), column * 11 / 10)
        self.assertLess(abs(Fraction(view["to"]) - (low + 900 * column)), column * 11 / 10)
        texts = self.module_value("frame.js", "m.currentFrame().rTexts")
        self.assertEqual([view["from"], view["to"]], [texts[0], texts[-1]])
        self.assertEqual(COLUMNS, len(set(texts)))
        self.assertEqual([], self.console_errors())

    def wheel(self, column, y, delta):
        overlay = self.browser.find_element(By.ID, "overlay")
        client_x, client_y = self.client_point(column, y)
        self.browser.execute_script(
            "arguments[0].dispatchEvent(new WheelEvent('wheel', {deltaY: arguments[3],"
            " bubbles: true, cancelable: true, clientX: arguments[1], clientY: arguments[2]}))",
            overlay, client_x, client_y, delta)

    def wait_for_new_view(self, old):
        self.wait_for(lambda: self.view() != old)
        self.assertEqual("ready", self.wait_for_state())
        return self.view()

    def test_4_wheel_zooms_about_the_cursor(self):
        self.assertEqual("ready", self.open("/"))
        for _ in range(3):
            self.wheel(600, 400, -100)
        self.assertEqual("ready", self.wait_for_state())
        view = self.view()
        width = Fraction(view["to"]) - Fraction(view["from"])
        # Three notches of four fifths each.
        self.assertLess(abs(width - Fraction(6, 5) * Fraction(64, 125)), Fraction(1, 1000))

        # Home resets, the Back button returns, Backspace goes back once more.
        zoomed = self.browser.current_url
        self.browser.find_element(By.TAG_NAME, "body").send_keys(Keys.HOME)
        self.assertEqual("ready", self.wait_for_state())
        self.assertEqual(("2.8", "4"), (self.view()["from"], self.view()["to"]))
        self.browser.find_element(By.ID, "back").click()
        self.assertEqual("ready", self.wait_for_state())
        self.assertEqual(zoomed, self.browser.current_url)
        self.browser.find_element(By.TAG_NAME, "body").send_keys(Keys.BACKSPACE)
        self.assertEqual("ready", self.wait_for_state())
        self.assertEqual(("2.8", "4"), (self.view()["from"], self.view()["to"]))
        self.assertEqual([], self.console_errors())

    def test_7_the_wheel_zooms_by_its_delta_within_the_maps_range(self):
        self.assertEqual("ready", self.open("/"))
        start = self.view()
        # A horizontal swipe does nothing; a touchpad's small delta zooms a little.
        self.wheel(600, 400, 0)
        self.wheel(600, 400, -10)
        view = self.wait_for_new_view(start)
        width = float(Fraction(view["to"]) - Fraction(view["from"]))
        self.assertAlmostEqual(1.2 * 0.8 ** 0.1, width, delta=1e-4)
        # Out as far as it goes: r to [0, 4], x to [0, 1], and no further.
        for _ in range(6):
            self.wheel(300, 100, 500)
        self.wait_for(lambda: self.view()["from"] == "0")
        self.assertEqual("ready", self.wait_for_state())
        self.assertEqual(("0", "4", "0", "1"), tuple(self.view()[name] for name in
                                                     ("from", "to", "x-from", "x-to")))
        self.assertEqual([], self.console_errors())

    def test_8_the_focused_plot_answers_keys_and_back_stays_on_the_first_view(self):
        self.assertEqual("ready", self.open("/"))
        self.addCleanup(self.close_orbit)
        self.browser.execute_script("document.getElementById('overlay').focus()")
        keys = lambda *pressed: ActionChains(self.browser).send_keys(*pressed).perform()
        start = self.view()
        bounds = lambda v: tuple(v[name] for name in ("from", "to", "x-from", "x-to"))
        # Each step a tenth of the window, exactly, and each undone by its
        # inverse to the digit: + takes a tenth off either side about the
        # middle, - puts an eighth of what is left back.
        steps = [(Keys.ARROW_RIGHT, ("2.92", "4.12", "0", "1")), (Keys.ARROW_LEFT, bounds(start)),
                 ("+", ("2.92", "3.88", "0.1", "0.9")), ("-", bounds(start)),
                 ("+", ("2.92", "3.88", "0.1", "0.9")), ("+", ("3.016", "3.784", "0.18", "0.82")),
                 (Keys.ARROW_UP, ("3.016", "3.784", "0.244", "0.884")),
                 (Keys.ARROW_DOWN, ("3.016", "3.784", "0.18", "0.82")),
                 ("-", ("2.92", "3.88", "0.1", "0.9")), ("-", bounds(start)),
                 (Keys.ARROW_UP, ("2.8", "4", "0.1", "1.1"))]
        view = start
        for key, expected in steps:
            keys(key)
            view = self.wait_for_new_view(view)
            self.assertEqual(expected, bounds(view), key)
        # Enter: the orbit at the cursor, here off the diagram, so the middle column.
        ActionChains(self.browser).move_to_element(
            self.browser.find_element(By.TAG_NAME, "h1")).perform()
        # The panel makes the diagram narrower: the middle is the frame's before.
        texts = self.module_value("frame.js", "m.currentFrame().rTexts")
        keys(Keys.ENTER)
        self.wait_for_orbit(1000)
        self.assertEqual(texts[len(texts) // 2], self.browser.find_element(By.ID, "orbit-r").text)
        self.assertEqual([], self.console_errors())

        # A first view: Back is off, and Backspace leaves the page where it is,
        # as the next key shows.
        first_tab = self.browser.current_window_handle
        self.browser.switch_to.new_window("tab")
        try:
            self.assertEqual("ready", self.open("/?from=3.5&to=3.6"))
            self.assertFalse(self.browser.find_element(By.ID, "back").is_enabled())
            body = self.browser.find_element(By.TAG_NAME, "body")
            body.send_keys(Keys.BACKSPACE)
            body.send_keys(Keys.HOME)
            self.wait_for(lambda: self.view().get("from") == "2.8")
            self.assertEqual("ready", self.wait_for_state())
            self.assertTrue(self.browser.find_element(By.ID, "back").is_enabled())
        finally:
            self.browser.close()
            self.browser.switch_to.window(first_tab)

    def client_point(self, column, y):
        box = self.browser.execute_script(
            "const b = document.getElementById('overlay').getBoundingClientRect();"
            "return [b.left, b.top, b.width];")
        scale = box[2] / COLUMNS
        return box[0] + (column + 0.5) * scale, box[1] + (y + 0.5) * scale

    def test_6_controls_recompute_and_the_table_downloads(self):
        self.assertEqual("ready", self.open("/?from=3.82&to=3.86"))
        skip = self.browser.find_element(By.ID, "skip")
        skip.clear()
        skip.send_keys("3000")
        points = self.browser.find_element(By.ID, "points")
        points.clear()
        points.send_keys("500")
        self.browser.find_element(By.ID, "apply").click()
        self.assertEqual("ready", self.wait_for_state())
        view = self.view()
        self.assertEqual(("3000", "500", "3.82", "3.86"),
                         (view["skip"], view["points"], view["from"], view["to"]))
        self.check_picture_is_the_counts(view)
        self.assertIn("--skip 3000 --points 500", self.browser.find_element(By.ID, "command").text)

        with tempfile.TemporaryDirectory() as downloads:
            self.browser.execute_cdp_cmd("Page.setDownloadBehavior",
                                         {"behavior": "allow", "downloadPath": downloads})
            self.browser.find_element(By.ID, "download-tsv").click()
            table = os.path.join(downloads, "window.tsv")
            waiting(self.browser).until(lambda _: os.path.exists(table))
            with open(table) as tsv:
                lines = tsv.read().splitlines()
        # A header of the r values, then the rows from the top of the picture.
        header = lines[0].split("\t")
        self.assertEqual(["x from", "x to", "3.82"], header[:3])
        self.assertEqual("3.86", header[-1])
        counts = self.density_of(view)
        top = lines[1].split("\t")
        self.assertEqual(counts[-1], [int(count) for count in top[2:]])
        self.assertEqual(1 + ROWS, len(lines))

    def test_9_the_page_fits_the_window(self):
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        for width, height in VIEWPORTS:
            with self.subTest(viewport=(width, height)):
                self.set_viewport(width, height)
                self.assertEqual("ready", self.open("/"))
                self.wait_for_measures()
                for element_id in ["canvas-box", "lambda", "readout", "x-title", "r-title"]:
                    self.assert_within_viewport(self.rectangle(element_id), element_id)
                for tick in self.tick_boxes("r-axis") + self.tick_boxes("x-axis"):
                    self.assert_within_viewport(tick, tick["text"])
                self.check_round_ticks("r-axis", "r-title", "2.8", "4")

                # The orbit opens beside the diagram, which makes room for it.
                self.click_column(self.column_of("3.4995"), ROWS // 2)
                self.wait_for_orbit(1000)
                panel = self.rectangle("orbit")
                self.assert_within_viewport(panel, "orbit")
                self.assert_within_viewport(self.rectangle("orbit-series"), "orbit-series")
                self.assertLessEqual(self.rectangle("canvas-box")["right"], panel["left"])
                for tick in self.tick_boxes("r-axis"):
                    self.assertLessEqual(tick["right"], panel["left"], tick["text"])
                self.close_orbit()
                self.assertFalse(self.browser.find_element(By.ID, "orbit").is_displayed())
        self.assertEqual([], self.console_errors())

    def test_10a_a_window_1e_29_wide_has_round_ticks_and_fit_x_finds_its_points(self):
        low, high = "3.5699456718", "3.56994567180000000000000000001"
        self.assertEqual("ready", self.open(f"/?from={low}&to={high}"))
        labels = self.check_round_ticks("r-axis", "r-title", low, high)
        self.assertTrue(all(label == "0" or "×10⁻" in label for label in labels), labels)
        self.assertEqual("r − 3.5699456718", self.browser.find_element(By.ID, "r-title").text)
        whole = self.view()

        self.browser.find_element(By.TAG_NAME, "body").send_keys("f")
        view = self.wait_for_new_view(whole)
        self.assertEqual((low, high), (view["from"], view["to"]))
        # The points of the whole interval's frame are all within the new x
        # window, which is little wider than they are.
        rows = [row for row, counts in enumerate(self.density_of(whole)) if any(counts)]
        extent = (Fraction(rows[0], ROWS), Fraction(rows[-1] + 1, ROWS))
        fitted = (Fraction(view["x-from"]), Fraction(view["x-to"]))
        self.assertTrue(fitted[0] <= extent[0] and extent[1] <= fitted[1], (fitted, extent))
        self.assertLess(fitted[1] - fitted[0],
                        (extent[1] - extent[0]) * Fraction(11, 10) + Fraction(2, ROWS))
        self.check_round_ticks("x-axis", "x-title", view["x-from"], view["x-to"])
        self.check_picture_is_the_counts(view)
        # The button does the same; the fitted window is an entry of its own.
        self.browser.back()
        self.assertEqual("ready", self.wait_for_state())
        self.assertEqual(whole, self.view())
        self.browser.find_element(By.ID, "fit-x").click()
        self.assertEqual(view, self.wait_for_new_view(whole))
        self.assertEqual([], self.console_errors())

    def test_10b_fit_x_follows_a_fixed_point_10_9_wide_in_one_press(self):
        # x* = 1 - 1/r there, its extent about 10^-10: fit x narrows the window
        # to it step after step, each frame telling the points' rows.
        low, high = "2.9", "2.900000001"
        self.assertEqual("ready", self.open(f"/?from={low}&to={high}"))
        start = self.view()
        self.browser.find_element(By.TAG_NAME, "body").send_keys("f")
        self.wait_for(lambda: self.view() != start
                      and Fraction(self.view()["x-to"]) - Fraction(self.view()["x-from"])
                      < Fraction(1, 10 ** 9))
        self.assertEqual("ready", self.wait_for_state())
        view = self.view()
        fixed = (1 - 1 / Fraction(low), 1 - 1 / Fraction(high))
        fitted = (Fraction(view["x-from"]), Fraction(view["x-to"]))
        self.assertTrue(fitted[0] < fixed[0] and fixed[1] < fitted[1], (fitted, fixed))
        self.assertLess(fitted[1] - fitted[0], 3 * (fixed[1] - fixed[0]))
        self.check_round_ticks("x-axis", "x-title", view["x-from"], view["x-to"])
        self.assertIn(" − 0.655172413", self.browser.find_element(By.ID, "x-title").text)
        # One press, one entry: Back returns to the whole interval.
        self.browser.back()
        self.assertEqual("ready", self.wait_for_state())
        self.assertEqual(start, self.view())
        self.assertEqual([], self.console_errors())

    def test_11_the_lambda_strip_is_the_sweeps_measures(self):
        self.assertEqual("ready", self.open("/"))
        self.wait_for_measures()
        view = self.view()
        options = {"from": view["from"], "to": view["to"], "r-count": str(COLUMNS),
                   "x0": view["x0"], "skip": view["skip"], "points": view["points"]}
        text = self.fetch("/measure", options)
        self.assertEqual(self.sweep(*[word for name, value in options.items()
                                      for word in (f"--{name}", value)], "--measure"), text)
        lines = text.decode().splitlines()
        names = lines[0].lstrip("# ").split("\t")
        rows = [dict(zip(names, line.split("\t"))) for line in lines[1:]]
        shown = self.module_value(
            "lambda.js", "m.currentMeasures().rows.map((row) => [row.r, row.lyapunov, row.period])")
        self.assertEqual([[row["r"], row["lyapunov"], int(row["period"])] for row in rows], shown)

        # Each column's bar on its side of the zero line, in its period's colour.
        zero = self.module_value("lambda.js", "m.currentMeasures().zeroY")
        above, below = self.browser.execute_script(
            "const context = document.getElementById('lambda').getContext('2d');"
            f"const line = (y) => [...Array({COLUMNS}).keys()].map((c) =>"
            " Array.from(context.getImageData(c, y, 1, 1).data.slice(0, 3)).join(','));"
            "return [line(arguments[0] - 3), line(arguments[0] + 3)];", zero)
        white = "255,255,255"
        colours = {}
        for column, row in enumerate(rows):
            value = float(row["lyapunov"])
            if abs(value) < 0.2:  # a bar of a few pixels at least
                continue
            bar, other = (above, below) if value > 0 else (below, above)
            self.assertNotEqual(white, bar[column], row)
            self.assertEqual(white, other[column], row)
            kind = row["period"] if row["period"] != "0" else "chaos"
            colours.setdefault(kind, set()).add(bar[column])
        for kind in ("2", "4", "chaos"):
            self.assertEqual(1, len(colours[kind]), (kind, colours.get(kind)))
        self.assertEqual(3, len(colours["2"] | colours["4"] | colours["chaos"]), colours)

        # The hover names the column's exponent and period.
        column = self.column_of("3.4995")
        overlay, x, y = self.overlay_point(column, 400)
        ActionChains(self.browser).move_to_element_with_offset(overlay, x, y).perform()
        self.assertIn(f"λ = {rows[column]['lyapunov']}, period 4",
                      self.browser.find_element(By.ID, "readout").text)
        self.assertEqual([], self.console_errors())

    def screen_and_canvas(self, element_id, ratio):
        """What the screen shows where the canvas is, and the canvas's own
        pixels, as images of the canvas's size.  The browser puts a box at a
        fraction of a device pixel on a whole one, rounding either way: of
        the crops a pixel apart around the box, the one that is the canvas,
        else the middle one."""
        columns, rows, left, top, width, height, pixels = self.browser.execute_script(
            CANVAS_PIXELS, element_id)
        canvas = Image.frombytes("RGB", (columns, rows), base64.b64decode(pixels))
        shot = self.browser.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
        screen = Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
        # The canvas's box is as many CSS pixels as its own pixels hold at the ratio.
        self.assertEqual((columns, rows), (round(width * ratio), round(height * ratio)))
        x, y = round(left * ratio), round(top * ratio)
        crops = [screen.crop((x + dx, y + dy, x + dx + columns, y + dy + rows))
                 for dy in (0, -1, 1) for dx in (0, -1, 1)]
        same = [crop for crop in crops if crop.tobytes() == canvas.tobytes()]
        return (same or crops)[0], canvas

    def test_13_the_diagram_has_a_cell_for_each_device_pixel(self):
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        for ratio in (1, 2):
            for width, height in SCREENS:
                with self.subTest(screen=(width, height), ratio=ratio):
                    self.set_viewport(width, height, ratio)
                    self.assertEqual("ready", self.open("/"))
                    self.wait_for_measures()
                    self.assertEqual("ready", self.wait_for_state())
                    # Every cell of the frame is a pixel on the screen: none
                    # dropped, none doubled, none blended with its neighbours.
                    for element_id in ("frame", "lambda"):
                        screen, canvas = self.screen_and_canvas(element_id, ratio)
                        self.assertTrue(canvas.tobytes() == screen.tobytes(), element_id)
                    if ratio == 1:
                        self.check_picture_is_the_counts(self.view())
                    self.assertEqual(0, self.browser.execute_script(
                        "return document.documentElement.scrollHeight - innerHeight"))
        # A window made smaller gets a frame of its new size, without a reload.
        self.set_viewport(1400, 857)
        self.assertEqual("ready", self.open("/"))
        before = (COLUMNS, ROWS)
        self.set_viewport(1280, 720)
        self.wait_for(lambda: self.browser.execute_script(
            "const canvas = document.getElementById('frame');"
            "return document.body.dataset.size === `${canvas.width}x${canvas.height}`"
            " && document.body.dataset.state === 'ready'"
            " && canvas.width !== arguments[0]", before[0]))
        self.assertEqual("ready", self.wait_for_state())
        self.assertLess(COLUMNS, before[0])
        self.check_picture_is_the_counts(self.view())
        self.assertEqual([], self.console_errors())

    def test_14_a_curve_one_cell_wide_is_drawn_without_a_gap(self):
        # The fixed point 1 - 1/r rises less than a row a column: each
        # column's points touch the next column's on the screen.
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        for width, height in SCREENS:
            with self.subTest(screen=(width, height)):
                self.set_viewport(width, height)
                self.assertEqual("ready", self.open("/?from=1.5&to=2.95"))
                screen, _ = self.screen_and_canvas("frame", 1)
                # The rows of each column that are not white, from the
                # pixels in one array rather than a call for each.
                not_white = (numpy.asarray(screen) != 255).any(axis=2)
                dark = [numpy.flatnonzero(not_white[:, x]).tolist() for x in range(screen.width)]
                self.assertEqual([], [x for x, rows in enumerate(dark) if not rows])
                apart = [x for x in range(len(dark) - 1)
                         if min(dark[x + 1]) > max(dark[x]) + 1 or max(dark[x + 1]) < min(dark[x]) - 1]
                self.assertEqual([], apart)

    def test_15_no_two_labels_overlap(self):
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        views = ["/", "/?from=3.5699456718&to=3.569945671800000001",
                 "/?from=2.9&to=2.900000001&x-from=0.6551724&x-to=0.6551725"]
        for width, height in SCREENS:
            for address in views:
                with self.subTest(screen=(width, height), view=address):
                    self.set_viewport(width, height)
                    self.assertEqual("ready", self.open(address))
                    self.wait_for_measures()
                    self.show_marks()
                    boxes = self.browser.execute_script(
                        "return [...document.querySelectorAll('.tick, .axis-title, #resolution,"
                        " #marks .mark span:not([hidden])')].map((t) => {"
                        " const b = t.getBoundingClientRect();"
                        " return {text: t.textContent, left: b.left, right: b.right,"
                        " top: b.top, bottom: b.bottom}; })")
                    self.check_mark_labels(address == "/")
                    overlapping = [(a["text"], b["text"]) for k, a in enumerate(boxes)
                                   for b in boxes[k + 1:]
                                   if a["left"] < b["right"] and b["left"] < a["right"]
                                   and a["top"] < b["bottom"] and b["top"] < a["bottom"]]
                    self.assertEqual([], overlapping)

    def show_marks(self):
        """Turns the marks on (a page opened has them off) and waits for them."""
        self.browser.find_element(By.ID, "marks-button").click()
        self.wait_for(lambda: self.browser.execute_script(
            "return document.body.dataset.marks !== undefined"))

    def check_mark_labels(self, crowded):
        """Every mark keeps its line; a label is left out only where a label
        shown stands within a label's width of its line, and shown labels are
        inside the diagram.  crowded: some marks are closer than a label's width."""
        marks = self.browser.execute_script(
            "const box = document.getElementById('marks').getBoundingClientRect();"
            "return [[box.top, box.bottom], [...document.querySelectorAll('#marks .mark')].map((m) => {"
            " const b = m.getBoundingClientRect(), s = m.firstChild.getBoundingClientRect();"
            " return {line: (b.left + b.right) / 2, shown: !m.firstChild.hidden, title: m.title,"
            " left: s.left, right: s.right, top: s.top, bottom: s.bottom}; })]")
        (top, bottom), marks = marks
        self.assertEqual(int(self.browser.execute_script("return document.body.dataset.marks")),
                         len(marks))
        shown = [mark for mark in marks if mark["shown"]]
        for mark in marks:
            self.assertIn("click to copy", mark["title"])
        for mark in shown:
            self.assertTrue(top <= mark["top"] and mark["bottom"] <= bottom, mark)
        if not marks:
            return
        width = max(mark["right"] - mark["left"] for mark in shown)
        for mark in marks:
            if not mark["shown"]:
                self.assertTrue(any(other["left"] - width - 3 <= mark["line"] <= other["right"] + 3
                                    for other in shown), mark)
        # Where two labels fit one below the other, crowded marks are stacked.
        longest = max(mark["bottom"] - mark["top"] for mark in shown)
        if crowded and bottom - top > 2 * longest + 10:
            self.assertGreater(len({mark["top"] for mark in shown}), 1, shown)

    def test_19_columns_that_share_an_extended_r_are_counted_and_noted(self):
        """The distinct extended r of the columns, as the sweep reads them: x(1)
        from x0 = 1/2 is r/4 exactly, and 21 digits tell extended values apart."""
        def distinct_of_the_sweep(low, high):
            table = self.sweep("--from", low, "--to", high, "--r-count", str(COLUMNS),
                               "--x0", "0.5", "--skip", "1", "--points", "1",
                               "--digits", "21").decode().splitlines()
            return len({line.split("\t")[3] for line in table if not line.startswith("#")})

        cases = [("3.7", "3.70000000000000001", True), ("3.7", "3.7000000000000001", True),
                 ("3.7", "3.700000000000001", False),
                 ("2.8", "4", False)]
        for low, high, coarse in cases:
            with self.subTest(window=(low, high)):
                self.assertEqual("ready", self.open(f"/?from={low}&to={high}"))
                distinct = distinct_of_the_sweep(low, high)
                self.assertEqual(coarse, distinct < COLUMNS, distinct)
                self.assertEqual(str(distinct), self.browser.execute_script(
                    "return document.body.dataset.distinctR"))
                note = self.browser.find_element(By.ID, "resolution")
                self.assertTrue(note.is_displayed())
                self.assertIn(f"{COLUMNS} columns", note.text)
                self.assertIn(f" {distinct} distinct", note.text)
                self.assertEqual(coarse, "narrower than extended r resolves" in note.text)
                self.assertEqual(coarse, "coarse" in note.get_attribute("class"))
        self.assertEqual([], self.console_errors())

    def test_20_a_decimal_text_is_read_to_the_extended_value_the_sweep_reads(self):
        """The page's reading of r texts, among them ties between two extended
        values (2^63 + 1/2 and 2^63 + 3/2, 1 + 2^-64 cut and just beyond), against
        the sweep's r/4 to 21 digits."""
        texts = ["3.7", "3.70000000000000001", "0.1", "-0.3", "4", "3.5699456718695445",
                 "9223372036854775808.5", "9223372036854775809.5", "9223372036854775808.50001",
                 "1.000000000000000000054210108624275221",
                 "1.000000000000000000054210108624275222", "0.000000000000000000000000000123"]
        keys = self.module_value("resolution.js", f"{json.dumps(texts)}.map(m.extendedKey)")
        context = decimal.Context(prec=21, rounding=decimal.ROUND_HALF_EVEN)
        for text, key in zip(texts, keys):
            with self.subTest(text=text):
                sign, significand, exponent = re.fullmatch(r"(-?)(\d+)p(-?\d+)", key).groups()
                self.assertEqual(64, int(significand).bit_length())
                quarter = Fraction(int(significand)) * Fraction(2) ** int(exponent) / 4
                line = [line for line in self.sweep("--r", text, "--x0", "0.5", "--skip", "1",
                                                    "--points", "1", "--digits", "21")
                        .decode().splitlines() if not line.startswith("#")][0]
                printed = decimal.Decimal(line.split("\t")[3])
                self.assertEqual(printed, context.plus(exact_decimal(-quarter if sign else quarter)))

    def test_16_the_lambda_strip_scales_to_the_exponents_it_shows(self):
        # Near the end of the cascade every exponent is within a few tenths
        # of 0: the strip's range is theirs, so that the largest bar takes
        # most of the strip, and 0 is in it.
        self.assertEqual("ready", self.open("/?from=3.569&to=3.5695"))
        self.wait_for_measures()
        low, high, zero = self.module_value(
            "lambda.js", "[m.currentMeasures().low, m.currentMeasures().high,"
                         " m.currentMeasures().zeroY]")
        values = self.module_value("lambda.js", "m.currentMeasures().rows.map((row) => row.value)")
        finite = [value for value in values if value is not None and math.isfinite(value)]
        self.assertTrue(low <= min(min(finite), 0) and max(max(finite), 0) <= high, (low, high))
        extreme = max(finite, key=abs)
        self.assertGreater(abs(extreme) / (high - low), 0.4, (extreme, low, high))
        # Its bar on the screen, from the zero line most of the way to its end.
        height = self.browser.execute_script("return document.getElementById('lambda').height")
        y = zero - math.copysign(int(0.35 * (height - 1)), extreme)
        pixel = self.browser.execute_script(
            "return [...document.getElementById('lambda').getContext('2d')"
            ".getImageData(arguments[0], arguments[1], 1, 1).data.slice(0, 3)]",
            values.index(extreme), int(y))
        self.assertNotEqual([255, 255, 255], pixel)

    def test_17_bounds_and_the_orbits_r_are_typed_as_exact_decimals(self):
        self.assertEqual("ready", self.open("/"))
        self.addCleanup(self.close_orbit)
        typed = {"from": "3.9", "to": "3.900000000000000000123", "x-from": "0.25", "x-to": "0.75"}
        for element_id, text in typed.items():
            field = self.browser.find_element(By.ID, element_id)
            field.clear()
            field.send_keys(text)
        self.browser.find_element(By.ID, "apply").click()
        self.wait_for(lambda: self.view()["from"] == "3.9")
        self.assertEqual("ready", self.wait_for_state())
        self.assertEqual(typed, {name: self.view()[name] for name in typed})
        texts = self.module_value("frame.js", "m.currentFrame().rTexts")
        self.assertEqual(["3.9", "3.900000000000000000123"], [texts[0], texts[-1]])
        self.check_picture_is_the_counts(self.view())
        # The orbit of an r typed, not one a click can reach.
        self.click_column(0, ROWS // 2)
        self.wait_for_orbit(1000)
        field = self.browser.find_element(By.ID, "orbit-r-text")
        self.assertEqual("3.9", field.get_attribute("value"))
        field.clear()
        field.send_keys("3.8284271247461900976", Keys.ENTER)
        self.wait_for(lambda: self.browser.find_element(By.ID, "orbit-r").text ==
                      "3.8284271247461900976")
        rows = self.wait_for_orbit(1000)
        orbit = json.loads(self.fetch("/orbit", {"r": "3.8284271247461900976", "x0": "0.3",
                                                 "skip": "1000", "points": "1000"}))
        self.assertEqual(orbit["values"], [value for _, value in rows])
        self.assertEqual([], self.console_errors())

    def test_18_the_locators_marks_stand_at_their_r_and_copy_it(self):
        self.assertEqual("ready", self.open("/"))
        self.addCleanup(lambda: self.browser.execute_script(
            "if (document.getElementById('marks-button').getAttribute('aria-pressed') === 'true')"
            " document.getElementById('marks-button').click()"))
        self.browser.find_element(By.ID, "marks-button").click()
        self.wait_for(lambda: self.browser.execute_script("return document.body.dataset.marks"))
        marks = self.browser.execute_script(
            "return [...document.querySelectorAll('#marks .mark')].map((m) => {"
            " const b = m.getBoundingClientRect();"
            " return [m.dataset.r, m.textContent, (b.left + b.right) / 2]; })")
        # The locator's own values: the cascade's and the period-3 window's.
        located = self.fetch("/locate", {"cascade": "12"}).decode().splitlines()
        onsets = [line.split("\t")[2] for line in located if not line.startswith("#")]
        window = [line for line in self.fetch("/locate", {"period": "3", "from": "2.8", "to": "4"})
                  .decode().splitlines() if not line.startswith("#")][0].split("\t")
        rs = [r for r, _, _ in marks]
        for r in onsets[1:] + [window[2], window[3]]:
            self.assertIn(r, rs)
        # Each at the middle of its r's column.
        box = self.rectangle("overlay")
        scale = (box["right"] - box["left"]) / COLUMNS
        for r, label, middle in marks:
            self.assertIn(r, label)
            column = (Fraction(r) - Fraction("2.8")) / (Fraction(4) - Fraction("2.8")) * (COLUMNS - 1)
            self.assertLess(abs(middle - (box["left"] + (float(column) + 0.5) * scale)), 1, r)
        # A click copies the value.
        self.browser.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.url.rstrip("/"),
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        mark = self.browser.find_element(By.CSS_SELECTOR, f'#marks .mark[data-r="{window[2]}"]')
        mark.click()
        self.wait_for(lambda: self.browser.find_element(By.ID, "readout").text.startswith(
            f"copied r = {window[2]}"))
        self.assertEqual(window[2], self.browser.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0])"))
        self.assertEqual([], self.console_errors())

    @unittest.skipUnless(SCREENSHOTS, "no folder for the screenshots")
    def test_12_screenshots(self):
        """The README's pictures, at the viewports of 1280 x 720, 1400 x 1000
        (explorer.png) and 1920 x 1080 windows."""
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        for (width, height), name in zip(SCREENS, ["explorer-1280x720.png", "explorer.png",
                                                   "explorer-1920x1080.png"]):
            self.set_viewport(width, height)
            self.assertEqual("ready", self.open("/"))
            self.wait_for_measures()
            self.browser.save_screenshot(os.path.join(SCREENSHOTS, name))
        self.set_viewport(*VIEWPORTS[0])
        deep = "/?from=2.9&to=2.900000001"
        self.assertEqual("ready", self.open(deep))
        self.browser.find_element(By.ID, "fit-x").click()
        self.wait_for(lambda: self.view()["x-from"] != "0")
        self.assertEqual("ready", self.wait_for_state())
        self.wait_for_measures()
        self.browser.save_screenshot(os.path.join(SCREENSHOTS, "explorer-deep.png"))

    def test_5_a_bad_parameter_shows_the_message(self):
        self.assertEqual("refused", self.open("/?skip=abc"))
        message = self.browser.find_element(By.ID, "message")
        self.assertTrue(message.is_displayed())
        self.assertEqual("--skip: not a number: abc", message.text)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
