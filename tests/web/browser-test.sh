#!/usr/bin/env bash
# Browser test: the installed form and report behind lighttpd, driven in
# headless Chromium (Debian's) through playwright-core, and the demo's
# pages (modern report.html, report-classic.html) opened from disk. Screenshots of the form and the reports are
# left in build/web-test/browser/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deps=(lighttpd curl)
command -v chromium >/dev/null || deps+=(chromium)
command -v node >/dev/null || deps+=(nodejs)
command -v npm >/dev/null || deps+=(npm)
"$here/../../scripts/setup-deps" "${deps[@]}"
. "$here/lib.sh"

# The locked playwright-core, installed afresh when the lock changed.
if [ ! -f "$here/node_modules/.package-lock.json" ] ||
    ! cmp -s <(sed -n '/"node_modules\//,$p' "$here/package-lock.json") \
        <(sed -n '/"node_modules\//,$p' "$here/node_modules/.package-lock.json"); then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

tw_web_install browser
tw_web_prepare_site
tw_web_start
echo "server at $TW_WEB_URL (prefix $TW_WEB_PREFIX)"

export TW_WEB_URL TW_WEB_USER TW_WEB_PASSWORD TW_WEB_EXPECT_REQUESTS TW_WEB_REPORT_REQUIRED
export TW_CHROMIUM=$(command -v chromium)
export TW_SHOT_DIR=$TW_WEB_BUILD/web-test/browser
# The demo exactly as a new user runs it, so that the page opened from disk
# is the one the README promises.
"$here/../../scripts/demo" >/dev/null
"$here/../../scripts/demo" classic >/dev/null
export TW_DEMO_REPORT=$tw_web_top/report.html
export TW_DEMO_CLASSIC_REPORT=$tw_web_top/report-classic.html
# A modern page of a log with a UTF-8 phrase and a Latin-1 byte, run in a
# copy of the site so that its summary file stays out of the tree.
utf8_run=$TW_WEB_BUILD/web-test/utf8-site
rm -rf "$utf8_run"
cp -r "$here/utf8-site" "$utf8_run"
(cd "$utf8_run" && "$TW_WEB_BUILD/tallywhirl" username=utf8 password=utf8 \
    date=12012025,12022025 requests=1 referrers=1 search=1 badurls=1 subdirs=1 \
    style=modern >report.html)
export TW_UTF8_REPORT=$utf8_run/report.html
export AXE_CORE_JS=$here/node_modules/axe-core/axe.min.js
# Said before the run, so that the test's own count stays the last line.
echo "screenshots: $TW_SHOT_DIR/form.png $TW_SHOT_DIR/report.png $TW_SHOT_DIR/demo-report.png" \
    "$TW_SHOT_DIR/modern-1280.png $TW_SHOT_DIR/modern-390.png $TW_SHOT_DIR/modern-dark.png"
node "$here/browser-test.mjs"
