#include "res/linked_resources.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    UseLinkedResources();
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: kelmora-cli COMMAND ...\n");
        return argc < 2 ? 2 : 0;
    }
    std::fprintf(stderr, "kelmora-cli: unknown command '%s'\n", argv[1]);
    return 2;
}
