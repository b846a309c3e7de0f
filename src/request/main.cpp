// The program's entry: one process serves one report request.
int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}
