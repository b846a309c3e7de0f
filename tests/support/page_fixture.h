// The fixture of the tests that write parts of a report page: the whole
// program's state reset around each test and a zeroed request whose images
// live under "/img".
#pragma once

#include <cstring>

#include "common/request.h"
#include "common/text.h"
#include "reset_fixture.h"

namespace tw {

class ReportPageTest : public ResetFixture {
   protected:
    void SetUp() override {
        ResetFixture::SetUp();
        memset(&req_, 0, sizeof req_);
        CopyText(req_.tallywhirlPath, "/img");
    }
    ReportRequest req_;
};

}  // namespace tw
