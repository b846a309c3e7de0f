// The report's header table, built into the model and written from it, and
// the size suffix, captured from the output stream.
#include "report/report_header.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../support/capture.h"
#include "../support/page_fixture.h"
#include "analysis/run_analysis.h"
#include "common/output.h"
#include "common/request.h"
#include "common/text.h"
#include "logsource/log_source.h"
#include "report/build_model.h"
#include "report/report_model.h"

namespace tw {
namespace {

// Checks the text at the top of the report and the size suffix. Header builds a model from req_
// and a zeroed run, then captures what DisplayHeader writes from it, so a test sets request fields
// first and searches the returned HTML afterwards. PrintMbGbSuffix is tested directly, without a
// model.
class Report : public ReportPageTest {
   protected:
    // The header table of a run that counted nothing, as the page writes it
    // from the model.
    std::string Header() {
        AnalysisRun run;
        // logsInRange stays 0, so the builder adds no sections; the header is still filled in from
        // the request.
        memset(&run, 0, sizeof run);
        ReportModel model{};
        BuildReportModel(&req_, &run, &model);
        Capture cap;
        DisplayHeader(&req_, &model.header);
        return cap.Text();
    }
};

TEST_F(Report, PrintMbGbSuffixByThresholds) {
    // The size is billions * 1,000,000,000 + units, and units may itself pass a billion. A
    // megabyte is 1048576 bytes, so 524288 gives 0.5 and one byte less gives no suffix. The switch
    // to GB comes at 1073741824 bytes: one byte below that still prints as 1024.0 MB after
    // rounding.
    struct Case {
        const char* label;
        uint32_t billions;
        uint32_t units;
        const char* want;
    } cases[] = {
        {"below half a megabyte", 0, 524287, ""},
        {"half a megabyte", 0, 524288, " (0.5 MB)"},
        {"a billion bytes", 1, 0, " (953.7 MB)"},
        {"just below a gigabyte", 0, 1073741823, " (1024.0 MB)"},
        {"a gigabyte", 1, 73741824, " (1.0 GB)"},
        {"big", 5, 0, " (4.7 GB)"},
    };
    for (const Case& c : cases) {
        Capture cap;
        PrintMbGbSuffix(c.billions, c.units);
        EXPECT_EQ(cap.Text(), c.want) << c.label;
    }
}

TEST_F(Report, HeaderRangeFollowsTheDateOrder) {
    struct Case {
        const char* order;
        const char* range;
    } cases[] = {
        {"MDY", "01/15/1999 - 02/28/2000"}, {"YMD", "1999/01/15 - 2000/02/28"},
        {"DYM", "15/1999/01 - 28/2000/02"}, {"DMY", "15/01/1999 - 28/02/2000"},
        {"MYD", "01/1999/15 - 02/2000/28"}, {"YDM", "1999/15/01 - 2000/28/02"},
    };
    // The request keeps both dates as month, day and year, whatever the display order. The order
    // rearranges just the parts shown, so these two texts serve all six cases.
    CopyText(req_.dateStart, "01151999");
    CopyText(req_.dateEnd, "02282000");
    for (const Case& c : cases) {
        SetDateOrder(&req_.logSource, c.order, kLevelAccount);
        std::string out = Header();
        std::string want = std::string(
                               "<td width=\"50%\"><b>Date Range Analyzed:</b></td>"
                               "<td width=\"50%\">") +
                           c.range + "</td>\n";
        EXPECT_NE(out.find(want), std::string::npos) << c.order;
    }
}

TEST_F(Report, HeaderEscapesRequestTextsButNotTheExtraHeader) {
    CopyText(req_.title, "Joe's <b>site</b>");
    CopyText(req_.homeUrl, "http://x.example/?a=1&b=2");
    CopyText(req_.findPath, "/<script>");
    CopyText(req_.authRealm, "r&d");
    CopyText(req_.filterDomains, "\"evil\"");
    // extraHeader holds a pointer to this array. Being static, the array outlives the test body,
    // so req_ is not left pointing at storage that is gone.
    static char extra[] = "<b>Welcome</b>";
    req_.extraHeader = extra;
    std::string out = Header();
    // The position 0 requires the extra header to come before everything else, with its tags
    // written as they are.
    EXPECT_EQ(out.find("<!-- Begin extra header -->\n<b>Welcome</b>\n<!-- End extra header -->\n"),
              0u);
    EXPECT_NE(out.find("<font color=\"#000000\" size=\"+2\">Joe&#39;s &lt;b&gt;site&lt;/b&gt;"
                       "</font><br>\n"),
              std::string::npos);
    EXPECT_NE(out.find("size=\"+1\">http://x.example/?a=1&amp;b=2</font></td>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<b>URL Analyzed:</b></td><td width=\"50%\">/&lt;script&gt;</td>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<tr>\n<td width=\"50%\"><b>For Authenticated Realm:</b></td>"
                       "<td width=\"50%\">r&amp;d</td></tr>\n"),
              std::string::npos);
    EXPECT_NE(out.find("<b>Ignore Requests from Domains:</b></td><td width=\"50%\">"
                       "&quot;evil&quot;</td></tr>\n"),
              std::string::npos);
    // The test sets no authenticated user, and the table then has no row for one.
    EXPECT_EQ(out.find("For Authenticated User"), std::string::npos);
    // The path was the one place with this tag, so finding it unescaped would mean that a request
    // text was written raw.
    EXPECT_EQ(out.find("<script>"), std::string::npos);
}

}  // namespace
}  // namespace tw
