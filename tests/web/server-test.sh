#!/usr/bin/env bash
# Whole-installation test behind a real web server: installs the program, the
# form and the images into a prefix, serves them with lighttpd and mod_cgi
# on a loopback port, and talks to it with curl as a browser would.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/setup-deps" lighttpd curl
. "$here/lib.sh"

failures=0
passes=0
check() {  # check LABEL CONDITION-RESULT
    if [ "$2" = 0 ]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAIL: $1" >&2
    fi
}
has() { grep -qF -- "$2" <<<"$1"; echo $?; }
lacks() { if grep -qF -- "$2" <<<"$1"; then echo 1; else echo 0; fi; }

tw_web_install server
conf=$TW_WEB_PREFIX/cgi-bin/tallywhirl.conf
check "install writes a configuration" "$(has "$(cat "$conf")" 'TallywhirlPath=/tallywhirl')"
check "the example names the error log below the prefix" \
    "$(has "$(cat "$conf.example")" "ErrorLog=$TW_WEB_PREFIX/var/log/tallywhirl/error.log")"
if [ -f "$tw_web_top/examples/Networks" ]; then
    check "the bundled networks file is installed" \
        "$(cmp -s "$tw_web_top/examples/Networks" "$TW_WEB_PREFIX/share/tallywhirl/Networks"; echo $?)"
    check "the example names it" \
        "$(has "$(cat "$conf.example")" "Networks=$TW_WEB_PREFIX/share/tallywhirl/Networks")"
fi
tw_web_prepare_site
# A second install must keep the site's own configuration.
cp "$conf" "$TW_WEB_SITE/conf-before"
cmake --install "$TW_WEB_BUILD" --prefix "$TW_WEB_PREFIX" >/dev/null
check "reinstall keeps tallywhirl.conf" "$(cmp -s "$conf" "$TW_WEB_SITE/conf-before"; echo $?)"
check "reinstall keeps the example" "$([ -s "$conf.example" ]; echo $?)"
tw_web_start
cgi=$TW_WEB_URL/cgi-bin/tallywhirl
echo "server at $TW_WEB_URL (prefix $TW_WEB_PREFIX)"

# The form and the images, as installed.
form=$(curl -s "$TW_WEB_URL/tallywhirl/")
check "form is served" "$(has "$form" '<title>Tallywhirl Report Request Form</title>')"
check "form posts to the program" "$(has "$form" 'method="post" action="/cgi-bin/tallywhirl"')"
for field in username password sm sd sy em ed ey find subdirs find_pattern find_casesensitive \
    showquery filter_domains filter_filetypes requests requests_top \
    referrers search browsers badurls badreferrers domains domaintypes dailytotals \
    hitsperdayofweek hitsperhour badurl_referrers filter_referrers; do
    check "form has the field $field" "$(has "$form" "name=\"$field\"")"
done
for image in tw15-reg.gif blue2x5.gif red2x5.gif; do
    got=$TW_WEB_SITE/got-$image
    type=$(curl -s -o "$got" -w '%{http_code} %{content_type}' "$TW_WEB_URL/tallywhirl/$image")
    check "$image is served as a GIF ($type)" "$([ "$type" = "200 image/gif" ]; echo $?)"
    check "$image is the installed file" \
        "$(cmp -s "$got" "$TW_WEB_PREFIX/htdocs/tallywhirl/$image"; echo $?)"
done

# The committed images are what the drawing script makes of them.
if command -v python3 >/dev/null; then
    "$tw_web_top/scripts/make-images" "$TW_WEB_SITE/drawn"
    for image in tw15-reg.gif blue2x5.gif red2x5.gif; do
        check "$image is what scripts/make-images draws" \
            "$(cmp -s "$TW_WEB_SITE/drawn/$image" "$tw_web_top/htdocs/tallywhirl/$image"; echo $?)"
    done
fi

# The configuration beside the program holds passwords: never served.
for path in tallywhirl.conf tallywhirl.conf.example tallywhirl.confx tallywhirl/ ""; do
    status=$(curl -s -o /dev/null -w '%{http_code}' "$TW_WEB_URL/cgi-bin/$path")
    check "/cgi-bin/$path is not served (status $status)" "$([ "$status" = 403 ]; echo $?)"
done

# Information page by GET.
about=$(curl -s "$cgi?about")
check "about page" "$(has "$about" '<title>About Tallywhirl Version 1.5</title>')"
check "about page links the credits" "$(has "$about" '<a href="/cgi-bin/tallywhirl?credits">')"

# Error page 1: a GET without a page word.
page=$(curl -s "$cgi")
check "GET without a page word gives error 1" "$(has "$page" '<title>Tallywhirl: Error #1</title>')"
check "error 1 says why" "$(has "$page" 'No form data posted</h2>')"
link=$(grep -o 'often located <a href="[^"]*">here' <<<"$page" | sed 's/.*href="//; s/">here//')
check "error 1 links the form ($link)" \
    "$(has "$(curl -sL "$TW_WEB_URL$link")" '<title>Tallywhirl Report Request Form</title>')"
page=$(curl -s "$cgi?x=1")
check "GET with an ordinary field gives error 1" "$(has "$page" 'Error #1</title>')"

# Error page 2: a wrong password; the error log names the account, never the
# password typed.
page=$(curl -s --data-urlencode "username=$TW_WEB_USER" --data-urlencode 'password=not-it' \
    --data "${TW_WEB_FORM_DATES[0]}" "$cgi")
check "wrong password gives error 2" "$(has "$page" '<title>Tallywhirl: Error #2</title>')"
check "error 2 says why" "$(has "$page" 'Invalid user account name and/or password</h2>')"
log=$(cat "$TW_WEB_SITE/error.log" 2>/dev/null || true)
check "error log names the account" "$(has "$log" "username='$TW_WEB_USER'")"
check "error log keeps the password out" "$(lacks "$log" 'not-it')"
# lighttpd resolves no host names: the address stands in for a ban list.
check "error log names the visitor's address" "$(has "$log" "from '127.0.0.1' with")"
page=$(curl -s --data 'username=nobody&password=x' "$cgi")
check "unknown account gives error 2" "$(has "$page" 'Error #2</title>')"

# The report, posted as the form posts it: switches before their top N.
form_data=(--data-urlencode "username=$TW_WEB_USER" --data-urlencode "password=$TW_WEB_PASSWORD")
for d in "${TW_WEB_FORM_DATES[@]}"; do form_data+=(--data "$d"); done
form_data+=(--data 'find=%2F&subdirs=1&requests=1&requests_top=10&referrers=1&referrers_top=10')
form_data+=(--data 'browsers=1&browsers_top=10&badurls=1&badurls_top=10&domains=1&domains_top=10')
form_data+=(--data 'dailytotals=1&hitsperdayofweek=1&hitsperhour=1&filter_domains=&filter_filetypes=')
report=$(curl -s -w '\n%{http_code} %{content_type}' "${form_data[@]}" "$cgi")
check "report answered 200 as HTML" "$(has "$report" $'\n200 text/html')"
check "report page head with the account's title" \
    "$(has "$report" '<title>Tallywhirl web test</title>')"
check "report is not an error page" "$(lacks "$report" 'Error #')"
check "no progress line in a CGI run" "$(lacks "$report$(cat "$TW_WEB_SITE/lighttpd-error.log")" 'Reading logs')"
printf '%s\n' "$report" >"$TW_WEB_SITE/report.html"

# Any site can make a visitor's browser post this form: markup posted with it
# must not run inside the report.
injected=$(curl -s "${form_data[@]}" \
    --data-urlencode "extraheader=<script>alert('posted header')</script>" \
    --data-urlencode "extrafooter=<script>alert('posted footer')</script>" "$cgi")
check "report with posted markup is not an error page" "$(lacks "$injected" 'Error #')"
check "report with posted markup ends with the page foot" "$(has "$injected" '</html>')"
check "posted extraheader is not in the page" "$(lacks "$injected" 'posted header')"
check "posted extrafooter is not in the page" "$(lacks "$injected" 'posted footer')"

# The header figures, once the program writes the header table.
if grep -qF '<b>HTTP Requests:</b>' <<<"$report"; then
    cell='<td width="50%">'
    check "header: $TW_WEB_EXPECT_REQUESTS requests" "$(has "$report" \
        "<b>HTTP Requests:</b></td>$cell$TW_WEB_EXPECT_REQUESTS</td>")"
    check "header: $TW_WEB_EXPECT_BYTES bytes served" "$(has "$report" \
        "<b>HTTP Bytes Served:</b></td>$cell$TW_WEB_EXPECT_BYTES$TW_WEB_EXPECT_BYTES_SUFFIX</td>")"
    check "header: $TW_WEB_EXPECT_LOG_BYTES log bytes read" "$(has "$report" \
        "<b>Log Bytes Read:</b></td>$cell$TW_WEB_EXPECT_LOG_BYTES</td>")"
    check "header: date range" "$(has "$report" \
        "<b>Date Range Analyzed:</b></td>${cell}03/09/2025 - 03/14/2025</td>")"
    check "header: logo below TallywhirlPath" "$(has "$report" '<img src="/tallywhirl/tw15-reg.gif"')"
    check "summary file written beside the logs" \
        "$([ -s "$TW_WEB_SITE/logs/access_log_s.TWS" ]; echo $?)"
    check "report ends with the page foot" "$(has "$report" '</html>')"
elif [ "$TW_WEB_REPORT_REQUIRED" = 1 ]; then
    check "report has its header table" 1
else
    echo "NOTE: the program writes no report header table yet; header figures not checked"
fi

echo "web server test: $passes passed, $failures failed"
[ "$failures" = 0 ]
