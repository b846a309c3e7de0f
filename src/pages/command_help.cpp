// The help of the command line: what a shell user needs to run a report
// without the manual at hand.
#include "pages/command_help.h"

#include "common/output.h"
#include "pages/product.h"

namespace tw {

// Prints the command line's help as plain text: a line with the program's name and version, then a
// fixed table of text lines in order. The table is the whole content, so a new line of help is
// simply a new entry at its place. Names, defaults and limits in it, such as the 3650 days or the
// 16 threads, are literal text and not taken from the code that applies them; a change there has
// to be repeated here. The function neither flushes the output nor ends the run, which leaves both
// to the caller.
void CommandLineHelp() {
    static const char* const kHelp[] = {
        "Usage: tallywhirl name=value ...\n",
        "       tallywhirl about | credits | remotedebug | --help | --version\n",
        "\n",
        "Writes one HTML report of a site's access logs to standard output.\n",
        "The account (username=) names the logs and the site in the configuration\n",
        "file: tallywhirl.conf in the working directory, or the plain file name\n",
        "given with config=.\n",
        "\n",
        "The request:\n",
        "  username=NAME        the account (required)\n",
        "  password=TEXT        its password, when the account has one\n",
        "  date=FIRST,LAST      the days, MMDDYYYY,MMDDYYYY (required); or one of\n",
        "                       today, yesterday, thisweek, lastweek, thismonth,\n",
        "                       lastmonth, thisyear, lastyear, lastNdays (N 1-3650)\n",
        "  sm= sd= sy=          start month, day, year instead of date=\n",
        "  em= ed= ey=          end month, day, year (default: the start day)\n",
        "  find=PATH            count only URLs at PATH (default /)\n",
        "  subdirs=1            and everything below PATH (without it only PATH\n",
        "                       itself is counted)\n",
        "  find_pattern=1       PATH is a wildcard pattern\n",
        "  find_casesensitive=1 PATH is compared with regard to case\n",
        "  title=TEXT           the report's title (default Web Site Analysis)\n",
        "\n",
        "Sections (each off unless given; TOP rows to show, N or N%, 0 for all;\n",
        "GREATER the smallest count shown):\n",
        "  requests=1[,TOP[,GREATER]]     top URLs (showquery=1 keeps queries)\n",
        "  referrers=1[,TOP[,GREATER]]    top referrers\n",
        "  search=1[,TOP[,GREATER]]       search phrases\n",
        "  browsers=1[,TOP[,GREATER]]     browsers\n",
        "  badurls=1[,TOP[,GREATER]]      URLs answered 404 (badurl_referrers=1\n",
        "                                 lists the referrers of each)\n",
        "  badreferrers=1[,TOP[,GREATER]] pages that link to a missing URL\n",
        "  domains=1[,TOP[,GREATER]]      visitor domains\n",
        "  domaintypes=1[,TOP[,GREATER]]  visitor countries and domain types\n",
        "  dailytotals=1  hitsperdayofweek=1  hitsperhour=1     the charts\n",
        "  robots=1  statuscodes=1        robots and crawlers, status codes\n",
        "  browserfamilies=1  systems=1   browser families, operating systems\n",
        "  visitors=1                     unique visitors per day\n",
        "  countries=1[,TOP[,GREATER]]    countries (with a CountryDatabase)\n",
        "  vhosts=1[,TOP[,GREATER]]       virtual hosts\n",
        "\n",
        "Filters and settings:\n",
        "  filter_domains=D,D   ignore requests from these visitor domains\n",
        "  filter_referrers=1   and referrers from them\n",
        "  filter_filetypes=T,T ignore requests for these extensions (gif,css)\n",
        "  authrealm=R authuser=U   only requests of this realm or user\n",
        "  vhost=NAME           only requests of this virtual host\n",
        "  robots_excluded=1    leave robots out; robots_only=1 count only them\n",
        "  logformat=FORMAT     the logs' own format string\n",
        "  dateformat=ORDER     DMY, DYM, MDY (default), MYD, YDM or YMD\n",
        "  fixgmt=1             the logs' times are GMT: show local time\n",
        "  dnslookupenabled=1   resolve visitor addresses to names (slow)\n",
        "  threads=N            threads of the analysis (default: the processors,\n",
        "                       at most 16)\n",
        "  output=json|csv      the report as data instead of a page\n",
        "  style=modern|classic the page's style\n",
        "  config=FILE          the configuration file to read\n",
        "  debug=1              debugging tables in the report\n",
        "\n",
        "Example: the whole site, yesterday, from cron:\n",
        "  tallywhirl username=site date=yesterday subdirs=1 requests=1,25 \\\n",
        "      referrers=1,25 badurls=1,25 dailytotals=1 > report.html\n",
        "\n",
        "Exit status: 0 a report (or a page asked for); 2 an error page or a word\n",
        "that is not one (one line on standard error says which); 1 out of memory.\n",
        "\n",
        "See man tallywhirl for every parameter and the configuration file.\n",
    };
    // Only this line is built from the product constants; the lower-case command name in the table
    // is typed out, so a change of kProduct or kVersion shows here and nowhere else in the help.
    // The second line break leaves an empty line before the usage.
    OutF("%s %s\n\n", kProduct, kVersion);
    // The lines go out through OutText and not as a format of OutF, because the help itself holds
    // a percent sign: in "N or N%, 0 for all" a formatter would take the % for the start of a
    // conversion. Each entry brings its own line break, so the loop adds none, and an entry of
    // just a line break makes an empty line. The loop takes its count from the array, which
    // therefore needs no null entry at its end.
    for (const char* line : kHelp) OutText(line);
}

}  // namespace tw
