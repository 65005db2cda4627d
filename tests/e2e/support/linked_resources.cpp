// Every unit test reads the texts from the linked resource tables.
#include "res/linked_resources.h"

namespace {
const bool g_attached = (UseLinkedResources(), true);
}
