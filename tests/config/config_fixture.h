// A scratch directory for configuration and passwords files, and the
// resets every configuration test starts from.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/exit_guard.h"
#include "../support/files.h"
#include "../support/reset_fixture.h"
#include "../support/scratch_dir.h"
#include "common/output.h"
#include "request/request_flow.h"

namespace tw {

// Tests run inside a scratch directory, so the plain file names they use resolve there. The
// request is initialized after the shared resets. The directory is entered last, and a failure
// there ends the set-up, which keeps the test body from writing elsewhere.
class ConfigFixture : public ResetFixture {
   protected:
    void SetUp() override {
        ResetFixture::SetUp();
        ArmExitGuard();
        initialize(&req, &env);
        ASSERT_NO_FATAL_FAILURE(mScratch.Enter("tw_config"));
    }
    void TearDown() override {
        DisarmExitGuard();
        EndTallywhirlCleanup(&req);
        ResetFixture::TearDown();
        SetOutStream(nullptr);
        ASSERT_NO_FATAL_FAILURE(mScratch.Leave());
    }
    // Binary mode keeps "\r\n" as given. An existing file is replaced but keeps its permissions.
    void WriteFile(const char* name, const std::string& text) {
        FILE* f = fopen(name, "wb");
        ASSERT_NE(nullptr, f);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    ReportRequest req;
    CgiEnvironment env;
    ScratchDir mScratch;
};

}  // namespace tw
