// The program's entry: one process serves one report request.
#include "request/request_flow.h"

int main(int argc, char** argv) {
    return tw::RunTallywhirl(argc, argv);
}
