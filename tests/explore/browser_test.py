#!/usr/bin/python3
"""The explorer's page in headless Chromium, used as a person uses it.

    browser_test.py EXPLORE [SCREENSHOT.png]

Starts EXPLORE (logistic-map-explore) on a free port, drags a rectangle,
goes back, clicks an r, opens a window 10^-18 wide and an address with a bad
parameter, and checks what the page shows against what the server's
/density and /orbit return.  Prints the time from a zoom to its picture on
the screen.  With SCREENSHOT, saves a picture of the page there.
"""
import json
import os
import select
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import urllib.request
from fractions import Fraction

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

EXPLORE = sys.argv[1]
SCREENSHOT = sys.argv[2] if len(sys.argv) > 2 else None
COLUMNS, ROWS = 1200, 800
WAIT_SECONDS = 60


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
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


# The page's own script state, read as the page draws it.
NON_WHITE_MASK = """
const data = document.getElementById('frame').getContext('2d').getImageData(0, 0, 1200, 800).data;
let mask = '';
for (let row = 0; row < 800; ++row) {
  const y = 799 - row;
  for (let column = 0; column < 1200; ++column) {
    const at = 4 * (y * 1200 + column);
    mask += data[at] === 255 && data[at + 1] === 255 && data[at + 2] === 255 ? '0' : '1';
  }
}
return mask;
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
        """"refused", or "ready" once the picture is that of the view in the address."""
        def settled(browser):
            state, frame, address = browser.execute_script(
                "return [document.body.dataset.state, document.body.dataset.frame,"
                " location.pathname + location.search]")
            if state == "refused" or (state == "ready" and frame == address):
                return state
            return None

        return WebDriverWait(self.browser, WAIT_SECONDS).until(settled)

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
        self.assertTrue(lines[0].startswith("# density: 1200 columns of r from "))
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

    def check_picture_is_the_counts(self, view):
        counts = self.density_of(view)
        expected = "".join("1" if count else "0" for row in counts for count in row)
        self.assertEqual(expected, self.browser.execute_script(NON_WHITE_MASK))

    # ---- the cases, in the order a person would go ----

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
        # cell 399 to the upper edge of cell 699.
        cell = Fraction(11, 10 * ROWS)
        self.assertLess(abs(Fraction(view["x-from"]) - Fraction(399, ROWS)), cell)
        self.assertLess(abs(Fraction(view["x-to"]) - Fraction(700, ROWS)), cell)
        r_ticks = self.ticks("r-axis")
        self.assertEqual((view["from"], view["to"]), (r_ticks[0], r_ticks[-1]))
        x_ticks = self.ticks("x-axis")
        self.assertEqual((Fraction(view["x-from"]), Fraction(view["x-to"])),
                         (Fraction(x_ticks[0]), Fraction(x_ticks[-1])))
        self.check_picture_is_the_counts(view)
        self.assertIn(f"--from {view['from']} --to {view['to']} --r-count 1200",
                      self.browser.find_element(By.ID, "command").text)

        self.browser.back()
        self.assertEqual("ready", self.wait_for_state())
        self.assertEqual(start_frame, self.frame_attribute())
        self.assertEqual(["2.8", "4"], [self.ticks("r-axis")[0], self.ticks("r-axis")[-1]])

    def test_2_click_shows_the_orbit_and_its_period(self):
        self.assertEqual("ready", self.open("/"))
        # Column 699 of 2.8 to 4 is r = 3.4995...: the period-4 window.
        overlay, x, y = self.overlay_point(699, 400)
        ActionChains(self.browser).move_to_element_with_offset(overlay, x, y).click().perform()
        panel = self.browser.find_element(By.ID, "orbit")
        WebDriverWait(self.browser, WAIT_SECONDS).until(lambda browser: panel.is_displayed())
        r_text = self.browser.find_element(By.ID, "orbit-r").text
        self.assertTrue(r_text.startswith("3.499"), r_text)
        orbit = json.loads(self.fetch("/orbit", {"r": r_text, "x0": "0.3", "skip": "1000",
                                                 "points": "1000"}))
        period = self.browser.find_element(By.ID, "orbit-period").text
        self.assertEqual(("4", "4"), (period, str(orbit["period"])))
        values = self.browser.find_elements(By.CSS_SELECTOR, "#orbit-values li")
        self.assertEqual(orbit["values"][0], values[0].text)
        if SCREENSHOT:
            self.browser.save_screenshot(SCREENSHOT)

    def test_3_a_window_1e_18_wide_has_distinct_r_values(self):
        self.assertEqual("ready", self.open("/?from=3.5699456718&to=3.569945671800000001"))
        texts = self.browser.execute_script("return frame.rTexts")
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
        texts = self.browser.execute_script("return frame.rTexts")
        self.assertEqual([view["from"], view["to"]], [texts[0], texts[-1]])
        self.assertEqual(COLUMNS, len(set(texts)))

    def test_4_wheel_zooms_about_the_cursor(self):
        self.assertEqual("ready", self.open("/"))
        overlay = self.browser.find_element(By.ID, "overlay")
        client_x, client_y = self.client_point(600, 400)
        for _ in range(3):
            self.browser.execute_script(
                "arguments[0].dispatchEvent(new WheelEvent('wheel', {deltaY: -100, bubbles: true,"
                " cancelable: true, clientX: arguments[1], clientY: arguments[2]}))",
                overlay, client_x, client_y)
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
            WebDriverWait(self.browser, WAIT_SECONDS).until(lambda _: os.path.exists(table))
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

    def test_5_a_bad_parameter_shows_the_message(self):
        self.assertEqual("refused", self.open("/?skip=abc"))
        message = self.browser.find_element(By.ID, "message")
        self.assertTrue(message.is_displayed())
        self.assertEqual("--skip: not a number: abc", message.text)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
