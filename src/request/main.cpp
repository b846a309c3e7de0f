// The program's entry: one process serves one report request.
#include "common/alloc.h"
#include "request/request_flow.h"

int main(int argc, char** argv) {
    // A failed new ends the run as a failed malloc does, on any thread.
    tw::EndOnFailedNew();
    return tw::RunTallywhirl(argc, argv);
}
