// The desktop app: everything happens in the shell's run.
#include "shell/run.h"

int main(int argc, char **argv) {
    return voltane::shell::run(argc, argv);
}
