// What the page tests share: pages written into memory, and the error page,
// which ends the process, written by a child into a file read back after it
// has exited.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "../support/files.h"
#include "common/output.h"
#include "common/text.h"
#include "pages/error_page.h"

namespace tw {

inline const std::string kMaker = TALLYWHIRL_MAKER_SITE_URL;

inline std::string Capture(const std::function<void()>& write) {
    char* data = nullptr;
    size_t size = 0;
    FILE* mem = open_memstream(&data, &size);
    SetOutStream(mem);
    write();
    fclose(mem);
    SetOutStream(nullptr);
    std::string out(data, size);
    free(data);
    return out;
}

class PagesTest : public ::testing::Test {
   protected:
    void SetUp() override {
        memset(&req_, 0, sizeof req_);
        memset(&env_, 0, sizeof env_);
        CopyText(req_.configFile, "tallywhirl.conf");
        char pattern[] = "/tmp/tw_pages_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        SetOutStream(nullptr);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    // Runs ServerError in a child that writes its page into a file; returns
    // the page, without the CGI head that the request flow writes first.
    std::string ErrorPage(int number) {
        req_.cgiHeadWritten = 1;
        return ErrorOutput(number);
    }

    // As ErrorPage, the response's head lines included when the run has
    // not written them yet.
    std::string ErrorOutput(int number) {
        std::string path = dir_ + "/page.html";
        EXPECT_EXIT(
            {
                SetOutStream(fopen(path.c_str(), "wb"));
                ServerError(number, &env_, &req_);
            },
            ::testing::ExitedWithCode(0), "");
        return ReadFile(path);
    }

    ReportRequest req_;
    CgiEnvironment env_;
    std::string dir_;
};

}  // namespace tw
