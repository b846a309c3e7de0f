// The stylesheet of the modern report and error pages. It is kept small
// (one copy per page, no framework): system fonts, colours as variables
// that the dark theme replaces, and fixed table layouts whose item column
// wraps, so that no log text can make the page wider than a phone.
#include "pages/modern_style.h"

#include "common/output.h"

namespace tw {

// Holds the look of the modern pages as one constant text and writes it out on request. The rules
// take their colours from the variables set on :root, so the dark block only has to give the same
// names new values; a name left out there would keep its light value. Order matters, as of two
// equally specific rules the later wins: the narrow-screen and print blocks therefore stand after
// the plain rules they change. The adjacent literals join into one string, style tags included.
static const char kStyleSheet[] =
    "<style>\n"
    ":root{color-scheme:light dark;--bg:#fff;--fg:#1b1f24;--muted:#57606a;--line:#d0d7de;"
    "--card:#f6f8fa;--accent:#0a58ca;--bar:#4a8fe7;--we:#d9822b;--warn:#b42318}\n"
    "@media (prefers-color-scheme:dark){:root{--bg:#0f1115;--fg:#e6e8eb;--muted:#a0a8b3;"
    "--line:#30363d;--card:#1a1e24;--accent:#79b4ff;--bar:#3b7dd8;--we:#e0974a;"
    "--warn:#ff8a80}}\n"
    "*{box-sizing:border-box}\n"
    "body{margin:0;background:var(--bg);color:var(--fg);font:16px/1.45 system-ui,-apple-system,"
    "'Segoe UI',Roboto,'Noto Sans',sans-serif}\n"
    ".page{max-width:72rem;margin:0 auto;padding:1rem}\n"
    "a{color:var(--accent)}\n"
    "h1{font-size:1.6rem;margin:.2rem 0}h2{font-size:1.3rem;margin:0 0 .4rem}\n"
    ".top{display:flex;flex-wrap:wrap;gap:1rem;align-items:center}\n"
    ".top img{max-width:100%;height:auto}\n"
    ".product,.site,.note,.summary,figcaption{color:var(--muted);margin:.2rem 0}\n"
    ".facts{display:grid;grid-template-columns:max-content 1fr;gap:.2rem 1rem;margin:1rem 0}\n"
    ".facts dt{font-weight:600}.facts dd{margin:0;overflow-wrap:anywhere}\n"
    ".cards{display:grid;grid-template-columns:repeat(auto-fit,minmax(13rem,1fr));gap:.75rem;"
    "list-style:none;padding:0;margin:1rem 0}\n"
    ".cards li{background:var(--card);border:1px solid var(--line);border-radius:.5rem;"
    "padding:.75rem 1rem}\n"
    ".cards .label{display:block;color:var(--muted);font-size:.9rem}\n"
    ".cards .figure{display:block;font-size:1.4rem;font-weight:600;"
    "font-variant-numeric:tabular-nums}\n"
    ".warn{color:var(--warn)}\n"
    "nav ul{display:flex;flex-wrap:wrap;gap:.3rem 1rem;list-style:none;padding:0;margin:1rem 0}\n"
    "section{margin:2rem 0;border-top:1px solid var(--line);padding-top:1rem}\n"
    "table{width:100%;border-collapse:collapse;table-layout:fixed;font-size:.95rem}\n"
    "th,td{padding:.3rem .5rem;border-bottom:1px solid var(--line);text-align:left;"
    "vertical-align:top}\n"
    "th{font-weight:600}\n"
    ".num{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
    "col.n{width:5.5rem}col.p{width:7rem}\n"
    "@media (max-width:30rem){.page{padding:.6rem}col.n{width:3.8rem}col.p{width:5.6rem}"
    "th,td{padding:.3rem .25rem}}\n"
    // Names a table for a screen reader without repeating the heading.
    ".sr{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);"
    "white-space:nowrap}\n"
    ".item{overflow-wrap:anywhere}\n"
    ".item ul{margin:.2rem 0 0;padding-left:1rem;font-size:.9rem;color:var(--muted)}\n"
    ".share{display:block;height:.3rem;margin-top:.2rem;background:var(--bar);"
    "border-radius:.15rem}\n"
    "tr.engine th{background:var(--card)}\n"
    ".chart{display:block;width:100%;height:auto;max-height:22rem}\n"
    ".chart text{fill:var(--muted);font-size:11px}\n"
    ".chart .axis{stroke:var(--line)}\n"
    ".chart .bar{fill:var(--bar)}.chart .bar.we{fill:var(--we)}\n"
    "details{margin:.5rem 0}\n"
    "footer{margin-top:2rem;border-top:1px solid var(--line);padding-top:1rem;"
    "color:var(--muted);font-size:.9rem}\n"
    "@media print{nav{display:none}body{font-size:11pt}.page{max-width:none;padding:0}"
    "tr,li,figure,.cards{break-inside:avoid}h2{break-after:avoid}}\n"
    "</style>\n";

// The text brings its own opening and closing style tags, so the caller adds none. No request or
// state goes in, so each page gets the same bytes, and the browser settles light or dark, narrow
// or print through the media queries. With a default font size of 16px the narrow rules apply up
// to 480 pixels (30rem), where col.n shrinks from 88 to about 61 pixels.
void WriteModernStyleSheet() {
    // OutText fits because the sheet is no format string: OutF would take the percent signs, as in
    // width:100%, for conversions, and OutHtml would escape the tags into visible text.
    OutText(kStyleSheet);
}

}  // namespace tw
