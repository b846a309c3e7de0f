# Shared by the web-server and browser tests (sourced, not run): installs the
# built program into a prefix under the build directory, prepares a site with
# known logs and an account, and runs lighttpd with mod_cgi on a loopback
# port. The server is stopped by its process id when the sourcing script
# exits, however it exits.
#
# After tw_web_start:
#   TW_WEB_URL        http://127.0.0.1:PORT
#   TW_WEB_PREFIX     the install prefix (cgi-bin/, htdocs/tallywhirl/)
#   TW_WEB_SITE       the site directory (logs/, error.log, server files)
#   TW_WEB_USER, TW_WEB_PASSWORD   the test account
#
# The prepared site: tests/web/site/logs holds two combined-format logs of
# 8-16 March 2025, nine hits a day. The range 9-14 March 2025 (Sunday to
# Friday, so that the charts draw both bar colours) has 54 requests and
# 2,140,785 bytes served, read from both files (access_log.1 holds 8-11
# March, access_log 12-16 March). Both files are smaller than one read
# block, so the log bytes read are their whole sizes, 13,733.

tw_web_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TW_WEB_BUILD=${TW_WEB_BUILD:-$tw_web_top/build}
TW_WEB_USER=webtest
TW_WEB_PASSWORD='Wh1rl-test'
TW_WEB_EXPECT_REQUESTS=54
TW_WEB_EXPECT_BYTES=2,140,785
TW_WEB_EXPECT_BYTES_SUFFIX=' (2.0 MB)'
TW_WEB_EXPECT_LOG_BYTES=13,733
TW_WEB_FORM_DATES=(sm=03 sd=09 sy=2025 em=03 ed=14 ey=2025)
tw_web_pid=

# 1 once the request flow hands over to the analysis: from then on a report
# without its header table is a failure, not a note.
TW_WEB_REPORT_REQUIRED=0
if grep -qs 'RunAnalysis(' "$tw_web_top"/src/request/*.cpp; then
    TW_WEB_REPORT_REQUIRED=1
fi

tw_web_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tw_web_stop() {
    if [ -n "$tw_web_pid" ]; then
        kill "$tw_web_pid" 2>/dev/null || true
        wait "$tw_web_pid" 2>/dev/null || true
        tw_web_pid=
    fi
}

# Builds the program when the build directory does not have it yet, then
# installs it afresh into the prefix.
tw_web_install() {
    if [ ! -f "$TW_WEB_BUILD/CMakeCache.txt" ]; then
        cmake -S "$tw_web_top" -B "$TW_WEB_BUILD" >/dev/null
    fi
    cmake --build "$TW_WEB_BUILD" -j2 --target tallywhirl >/dev/null
    TW_WEB_PREFIX=$TW_WEB_BUILD/web-test/$1/prefix
    TW_WEB_SITE=$TW_WEB_BUILD/web-test/$1/site
    rm -rf "$TW_WEB_BUILD/web-test/$1"
    mkdir -p "$TW_WEB_SITE"
    cmake --install "$TW_WEB_BUILD" --prefix "$TW_WEB_PREFIX" >/dev/null
}

# Copies the logs (the program writes its summary file beside them) and
# replaces the example configuration with the test account's.
tw_web_prepare_site() {
    mkdir -p "$TW_WEB_SITE/logs"
    cp "$tw_web_top"/tests/web/site/logs/* "$TW_WEB_SITE/logs/"
    # The rotated logs by pattern and the current one as the access log; the
    # pattern must not match the summary file access_log_s.TWS.
    cat >"$TW_WEB_PREFIX/cgi-bin/tallywhirl.conf" <<EOF
# Test site of the web-server and browser tests.
TallywhirlPath=/tallywhirl
ErrorLog=$TW_WEB_SITE/error.log
user=$TW_WEB_USER;password=$TW_WEB_PASSWORD;url=http://www.example.test;logs=$TW_WEB_SITE/logs/access_log.*;AccessLog=$TW_WEB_SITE/logs/access_log;title=Tallywhirl web test
EOF
}

tw_web_write_server_conf() {
    local port=$1
    cat >"$TW_WEB_SITE/lighttpd.conf" <<EOF
server.modules = ("mod_access", "mod_alias", "mod_redirect", "mod_setenv", "mod_cgi")
server.bind = "127.0.0.1"
server.port = $port
server.document-root = "$TW_WEB_PREFIX/htdocs"
server.errorlog = "$TW_WEB_SITE/lighttpd-error.log"
index-file.names = ("index.html")
mimetype.assign = (".html" => "text/html; charset=utf-8", ".css" => "text/css",
                   ".gif" => "image/gif", ".png" => "image/png")
# Only the program itself is reachable below /cgi-bin/: its directory also
# holds the configuration with the account passwords. (An alias of the
# program's own path would not do: alias.url maps by prefix, so that
# /cgi-bin/tallywhirl.conf would reach the configuration.)
alias.url = ("/cgi-bin/" => "$TW_WEB_PREFIX/cgi-bin/")
\$HTTP["url"] =~ "^/cgi-bin/" {
    cgi.assign = ("/tallywhirl" => "")
    \$HTTP["url"] != "/cgi-bin/tallywhirl" {
        url.access-deny = ("")
    }
}
# Error page 1 sends visitors to /Tallywhirl/ for the form.
url.redirect = ("^/Tallywhirl/?\$" => "/tallywhirl/")
setenv.add-environment = ("TZ" => "UTC")
EOF
}

# Starts lighttpd on the first free port of a few tried, and waits until it
# answers.
tw_web_start() {
    command -v lighttpd >/dev/null || tw_web_fail "lighttpd is not installed"
    trap tw_web_stop EXIT
    trap "exit 1" INT TERM HUP
    local base=$((20000 + $$ % 20000)) try port
    for try in 0 1 2 3 4 5 6 7 8 9; do
        port=$((base + try * 7))
        tw_web_write_server_conf "$port"
        lighttpd -D -f "$TW_WEB_SITE/lighttpd.conf" >>"$TW_WEB_SITE/lighttpd-out.log" 2>&1 &
        tw_web_pid=$!
        local waited=0
        while [ $waited -lt 50 ]; do
            if ! kill -0 "$tw_web_pid" 2>/dev/null; then
                wait "$tw_web_pid" 2>/dev/null || true
                tw_web_pid=
                break  # most likely the port is taken: try the next one
            fi
            if curl -s -o /dev/null "http://127.0.0.1:$port/tallywhirl/"; then
                TW_WEB_URL=http://127.0.0.1:$port
                return 0
            fi
            sleep 0.1
            waited=$((waited + 1))
        done
        tw_web_stop
    done
    cat "$TW_WEB_SITE"/lighttpd-*.log >&2 2>/dev/null || true
    tw_web_fail "lighttpd did not start"
}
