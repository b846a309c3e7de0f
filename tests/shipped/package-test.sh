#!/usr/bin/env bash
# The Debian package: builds it with scripts/package, checks its name, its
# contents (against layout-usr.txt, the list the staged install is checked
# against), its conffile and its dependencies, installs it with dpkg into a
# fresh root (no chroot: the maintainer scripts honour DPKG_ROOT), runs the
# installed program on the demo site and with its installed configuration,
# and purges it again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)

failures=0
passes=0
check() {  # check LABEL COMMAND...
    local label=$1; shift
    if "$@"; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAIL: $label" >&2
    fi
}
same() { [ "$1" = "$2" ] || { printf 'got:      %s\nexpected: %s\n' "$1" "$2" >&2; false; }; }
names() { grep -qw -- "$2" <<<"$1"; }

version=$(sed -n 's/^project(tallywhirl VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
deb=$("$top/scripts/package")
scratch=$(dirname "$deb")/package-test
rm -rf "$scratch"
mkdir -p "$scratch"

check "the package's name" same "$(basename "$deb")" \
    "tallywhirl_${version}-1_$(dpkg --print-architecture).deb"
check "the package's version" same "$(dpkg-deb -f "$deb" Version)" "${version}-1"
dpkg-deb -c "$deb" | awk '{print $1, $6, $7, $8}' | sed 's/ *$//' |
    grep -v '^d[^ ]* \./$' | sort -k2 >"$scratch/contents.txt"
sort -k2 "$here/layout-usr.txt" >"$scratch/expected.txt"
check "the contents are layout-usr.txt" diff "$scratch/expected.txt" "$scratch/contents.txt"
check "the configuration is the one conffile" \
    same "$(dpkg-deb -I "$deb" conffiles)" /etc/tallywhirl/tallywhirl.conf

# Every shared library the program links must be a dependency, by the
# package that holds it here.
depends=$(dpkg-deb -f "$deb" Depends)
for pkg in libc6 libcrypt1 zlib1g; do
    check "depends on $pkg" names "$depends" "$pkg"
done
dpkg-deb -x "$deb" "$scratch/unpacked"
owner() {  # the package of a library path; dpkg knows /lib and /usr/lib apart
    local real candidate
    real=$(realpath "$1")
    for candidate in "$1" "/usr$1" "${1#/usr}" "$real" "${real#/usr}"; do
        dpkg -S "$candidate" 2>/dev/null | head -n 1 | sed 's/[:,].*//' && return 0
    done
    return 1
}
for lib in $(ldd "$scratch/unpacked/usr/lib/cgi-bin/tallywhirl" | grep -o '/[^ ]*'); do
    pkg=$(owner "$lib") || { check "a package holds $lib" false; continue; }
    check "depends on $pkg ($lib)" names "$depends" "$pkg"
done

# A fresh root: dpkg's database, and the groups the maintainer scripts use.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc"
: >"$root/var/lib/dpkg/status"
printf 'root:x:0:\nadm:x:4:\nwww-data:x:33:\n' >"$root/etc/group"
printf 'root:x:0:0::/root:/bin/sh\nwww-data:x:33:33::/var/www:/usr/sbin/nologin\n' >"$root/etc/passwd"
dpkg_root() { dpkg --root="$root" --force-script-chrootless --force-depends "$@"; }
check "dpkg installs the package" dpkg_root -i "$deb" >"$scratch/dpkg-install.log" 2>&1
check "dpkg has it installed" same \
    "$(dpkg-query --root="$root" -W -f='${Status}' tallywhirl)" "install ok installed"
check "dpkg knows the conffile" names \
    "$(dpkg-query --root="$root" -W -f='${Conffiles}' tallywhirl)" /etc/tallywhirl/tallywhirl.conf
conf=$root/etc/tallywhirl/tallywhirl.conf
check "the web server's group may read the configuration, nobody else" \
    same "$(stat -c '%a %U %G' "$conf")" "640 root www-data"
check "the web server may write the error log's folder" \
    same "$(stat -c '%a %U %G' "$root/var/log/tallywhirl")" "750 www-data adm"
check "the program's folder links the configuration" \
    same "$(readlink "$root/usr/lib/cgi-bin/tallywhirl.conf")" /etc/tallywhirl/tallywhirl.conf
program=$root/usr/lib/cgi-bin/tallywhirl
check "the installed program's version" same "$("$program" --version)" "tallywhirl $version"

# The demo site as scripts/demo runs it: the installed program's page is the
# built one's, byte for byte.
demo_args=(username=demo password=demo date=11012025,12152025 requests=1,10 referrers=1,10
    search=1,10 browsers=1,10 badurls=1,10 badreferrers=1,10 badurl_referrers=1 subdirs=1
    domains=1,10 domaintypes=1,10 dailytotals=1 hitsperdayofweek=1 hitsperhour=1)
cp -r "$top/examples" "$scratch/demo"
rm -f "$scratch"/demo/logs/*.TWS
(cd "$scratch/demo" && "$program" "${demo_args[@]}" >"$scratch/installed.html")
check "the installed program makes the demo's report" grep -q 'HTTP Requests' "$scratch/installed.html"
built=$(dirname "$deb")/tallywhirl
[ -x "$top/build/tallywhirl" ] && built=$top/build/tallywhirl
rm -f "$scratch"/demo/logs/*.TWS
(cd "$scratch/demo" && "$built" "${demo_args[@]}" >"$scratch/built.html")
# The report's date and its time to generate depend on the moment of the
# run, not on the program: both are masked before the comparison.
mask_run_time() {
    sed -e 's|<dt>Date of Report</dt><dd>[^<]*</dd>|<dt>Date of Report</dt><dd>DATE</dd>|' \
        -e 's|<b>Date of Report:</b></td><td width="50%">[^<]*<|<b>Date of Report:</b></td><td width="50%">DATE<|' \
        -e 's|generate report = [0-9:]* (minutes:seconds)|generate report = MM:SS (minutes:seconds)|' "$1"
}
mask_run_time "$scratch/installed.html" >"$scratch/installed.masked"
mask_run_time "$scratch/built.html" >"$scratch/built.masked"
check "the installed program's demo report is $built's" cmp "$scratch/installed.masked" "$scratch/built.masked"

# The installed configuration, with an account for the demo's logs and the
# root's networks file.
mkdir -p "$scratch/site"
sed "s|=/usr/share/tallywhirl/|=$root/usr/share/tallywhirl/|; s|^ErrorLog=.*|ErrorLog=$scratch/site/error.log|" \
    "$conf" >"$scratch/site/tallywhirl.conf"
echo "user=demo;password=demo;url=http://www.example.com/;logs=$scratch/demo/logs/access_log*" \
    >>"$scratch/site/tallywhirl.conf"
rm -f "$scratch"/demo/logs/*.TWS
(cd "$scratch/site" && "$program" "${demo_args[@]}" >"$scratch/site.html")
check "the installed configuration gives a report" grep -q 'HTTP Requests' "$scratch/site.html"
check "the installed networks file names the domain types" grep -aq '>Germany<' "$scratch/site.html"

check "dpkg purges the package" dpkg_root --purge tallywhirl >"$scratch/dpkg-purge.log" 2>&1
check "the purge removes the configuration" [ ! -e "$conf" ]
check "the purge removes the error log's folder" [ ! -e "$root/var/log/tallywhirl" ]
check "the purge removes the statoverrides" [ ! -s "$root/var/lib/dpkg/statoverride" ]

echo "package test: $passes passed, $failures failed"
[ "$failures" = 0 ]
