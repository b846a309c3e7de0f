// The about and credits pages in their HTML and plain-text forms.
#include "pages/info_pages.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

#include "pages_fixture.h"

namespace tw {
namespace {

// Anyone may GET the about page: a web visitor sees the product and its
// version only, unless remote debugging is enabled; a shell user sees the
// system too.
TEST_F(PagesTest, AboutPageShowsTheSystemOnlyToTheTrusted) {
    // The expected values come from the running machine, so the test holds on whatever system it
    // is built.
    struct utsname sys;
    ASSERT_EQ(uname(&sys), 0);
    // The quote and angle brackets would end the href early if written raw. The link checked below
    // expects them as &quot;, &gt; and &lt;.
    CopyText(env_.SCRIPT_NAME, "/cgi-bin/tw\"><x");
    // SetUp zeroed both the debug flag and commandLine, which makes this request a plain web
    // visitor's.
    std::string visitor = Capture([&] { AboutPage(&req_, &env_); });
    EXPECT_NE(visitor.find("<h2>Tallywhirl 1.5 build"), std::string::npos) << visitor;
    for (const char* hidden :
         std::initializer_list<const char*>{sys.release, sys.version, sys.nodename, "Platform"})
        EXPECT_EQ(visitor.find(hidden), std::string::npos) << hidden;

    // Still a web request: only the debug flag changes, so the system details that now appear are
    // due to it.
    req_.remoteDebugEnabled = 1;
    std::string html = Capture([&] { AboutPage(&req_, &env_); });
    EXPECT_NE(html.find(std::string("<b>Operating system:</b> ") + sys.sysname + "<br>\n" +
                        "<b>Release:</b> " + sys.release + "<br>\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find(std::string("<b>Node:</b> ") + sys.nodename + "<br>\n"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"/cgi-bin/tw&quot;&gt;&lt;x?credits\">View program credits</a>"),
              std::string::npos)
        << html;

    // From here the page is plain text. The absence of any "<" shows that no tag of the HTML form
    // is left in it.
    env_.commandLine = 1;
    CopyText(env_.SCRIPT_NAME, "./tallywhirl");
    std::string text = Capture([&] { AboutPage(&req_, &env_); });
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("    Processor:       \t") + sys.machine + "\n" +
                        "    Version:         \t" + sys.version + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nTo view program credits type:  ./tallywhirl credits\n"),
              std::string::npos);
}

// The script name is escaped before "?about" is added to it, so the apostrophe becomes &#39; and
// the question mark already in the name stays.
TEST_F(PagesTest, CreditsPageLinksBackToAbout) {
    CopyText(env_.SCRIPT_NAME, "/cgi-bin/tw?x=<'>");
    std::string html = Capture([&] { CreditsPage(&req_, &env_); });
    EXPECT_NE(html.find("<a href=\"/cgi-bin/tw?x=&lt;&#39;&gt;?about\">Version information</a>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<ul>\nThe Tallywhirl project contributors<br>\n</ul><p>\n"),
              std::string::npos);

    env_.commandLine = 1;
    CopyText(env_.SCRIPT_NAME, "tallywhirl");
    std::string text = Capture([&] { CreditsPage(&req_, &env_); });
    // rfind with position 0 can match only at the very start, so this checks that the text begins
    // with these lines.
    EXPECT_EQ(text.rfind("\nTallywhirl 1.5: Credits\n  Developers\n"
                         "    - The Tallywhirl project contributors\n  Special thanks to\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\n\nTo see version information type: tallywhirl about\n\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tw
