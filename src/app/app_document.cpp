/*
 * Gives the process its one AppDocument, a function-local static built on the first call.
 */
#include "shell/app_document.h"

AppDocument& TheDocument() {
    static AppDocument document;
    return document;
}
