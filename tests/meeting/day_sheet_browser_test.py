#!/usr/bin/env python3
"""The day's sheet of twelve runs, two classes of eight cars, in Debian's headless chromium:
each class prints on one page of A4, and the sheet reads with scripts off.

Usage: day_sheet_browser_test.py SAMPLE_PROGRAM OUTPUT_DIR. Exits 77 (skipped) when
chromium, chromium-driver or python3-selenium is missing."""

import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print("python3-selenium is not installed: skipped")
    sys.exit(77)


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                 "--user-data-dir=" + profile, "--window-size=1200,900"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    # The sheet has no script; the test reads it with scripts off, as a mail preview would.
    options.add_experimental_option("prefs", {"profile.managed_default_content_settings.javascript": 2})
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


def pdf_pages(pdf):
    """The page objects of a PDF and the size of each (MediaBox, in points)."""
    pages = re.findall(rb"/Type\s*/Page(?![a-zA-Z])", pdf)
    boxes = [tuple(float(v) for v in box.split())
             for box in re.findall(rb"/MediaBox\s*\[\s*([-0-9. ]+?)\s*\]", pdf)]
    return len(pages), boxes


def main():
    sample, output = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not shutil.which("chromium") or not shutil.which("chromedriver"):
        print("chromium or chromium-driver is not installed: skipped")
        return 77
    os.makedirs(output, exist_ok=True)
    work = tempfile.mkdtemp(prefix="korvelin-day-sheet-")
    subprocess.run([sample, work], check=True)
    driver = browser(os.path.join(work, "profile"))
    try:
        driver.get("file://" + os.path.join(work, "day.html"))
        sections = driver.find_elements("css selector", "section.class-sheet")
        assert [s.get_attribute("data-class") for s in sections] == ["Junior", "Senior"]
        for section in sections:
            assert len(section.find_elements("css selector", "div.run")) == 6
            assert len(section.find_elements("css selector", "table.points tbody tr")) == 8
            assert section.find_element("css selector", "p.champion").text.startswith("Champion: ")
        driver.save_screenshot(os.path.join(output, "day-sheet.png"))
        printed = driver.execute_cdp_cmd("Page.printToPDF", {"preferCSSPageSize": True, "printBackground": True})
        pdf = base64.b64decode(printed["data"])
        with open(os.path.join(output, "day-sheet.pdf"), "wb") as out:
            out.write(pdf)
        pages, boxes = pdf_pages(pdf)
        assert pages == 2, "the day's two classes printed on %d pages" % pages
        for box in boxes:
            width, height = box[2] - box[0], box[3] - box[1]
            assert abs(width - 595.3) < 2 and abs(height - 841.9) < 2, "a page of %.1f x %.1f points" % (width, height)
        print("day sheet test passed; PDF in " + output)
        return 0
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
