// A print job: the desktop's print dialog chooses the printer (scripted runs name a PDF file), then
// each page is drawn through a Surface like the screen.
#pragma once

#include "gui/surface.h"
#include "gui/types.h"

#include <memory>
#include <string>

namespace gui {

class Window;
struct PrintJobImpl;

class PrintJob {
public:
    PrintJob();
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Shows the print dialog; false when the user cancels it. The job is not started yet. Printing
    // to a PDF file proposes pdfPath.
    bool ChoosePrinter(Window* parent, const std::string& documentName, const std::string& pdfPath = {});
    // Prints into a PDF file instead of asking, at dpi dots per inch on an A4 or letter sheet as
    // the desktop's locale has it.
    void UsePdfFile(const std::string& path, const std::string& documentName, int dpi = 600);

    // Device pixels per inch of the chosen printer.
    int DpiX() const;
    int DpiY() const;
    // The printable area in device pixels.
    Size PageSize() const;

    // Starts the document and its first page; false when the printer cannot be opened.
    bool Begin();
    void NewPage();
    // Draws on the current page.
    Surface& Page();
    void End();
    int PagesStarted() const;

private:
    std::unique_ptr<PrintJobImpl> impl_;
};

} // namespace gui
