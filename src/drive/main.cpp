#include "res/linked_resources.h"

#include <cstdio>

int main() {
    UseLinkedResources();
    std::fprintf(stderr, "kelmora-drive: not built yet\n");
    return 1;
}
