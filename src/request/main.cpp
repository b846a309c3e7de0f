// The program's entry: one process serves one report request.
#include "request/nice.h"

int main(int argc, char** argv) {
    return tw::RunTallywhirl(argc, argv);
}
