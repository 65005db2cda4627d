// The printout into a PDF file without a window: the pages the print dialog's OK sends to a
// printer, made from a file on disk, for reports built by scripts.
#pragma once

#include <string>

struct PdfRequest {
    std::string output;
    std::string input;
    // Comma list of what to print; empty for everything the file has. Ladder files: ladder,
    // blocks, comments. Parameter and compare files: parameters.
    std::string pages;
};

// Writes the PDF; on failure returns false with the reason in error. pagesWritten tells how many.
bool PrintFileToPdf(const PdfRequest& request, int& pagesWritten, std::string& error);

// "kelmora --print-pdf OUT.pdf FILE [--pages LIST]": true when the arguments ask for it.
bool IsPrintPdfCall(int argc, char** argv);
// Runs it without showing a window; returns the exit status.
int PrintPdfMain(int argc, char** argv);
// The lines of --help that describe it.
const char* PrintPdfUsage();
