/*
 * Wraps a QPrinter for printing, either to a chosen printer or to a PDF file. ChoosePrinter or
 * UsePdfFile sets the target. Begin opens a painter and a Surface on it. Drawing goes through
 * Page, with NewPage between pages, and End closes the job; the destructor calls End too. A
 * scripted host always prints to a file path it supplies.
 */
#include "gui/print_job.h"

#include "gui/host.h"
#include "gui/qt/impl.h"

#include <QPrintDialog>
#include <QPrinter>

namespace gui {

// surface draws through surfaceImpl, which holds the painter. pages counts pages begun since
// Begin.
struct PrintJobImpl {
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<QPainter> painter;
    SurfaceImpl surfaceImpl;
    std::unique_ptr<Surface> surface;
    int pages = 0;
};

PrintJob::PrintJob() : impl_(std::make_unique<PrintJobImpl>()) {}

PrintJob::~PrintJob() { End(); }

void PrintJob::UsePdfFile(const std::string& path, const std::string& documentName, int dpi) {
    impl_->printer.setOutputFormat(QPrinter::PdfFormat);
    impl_->printer.setOutputFileName(ToQ(path));
    // One of the resolutions the printouts have a scale for.
    impl_->printer.setResolution(dpi);
    impl_->printer.setDocName(ToQ(documentName));
    // A quarter inch all round, as most printers leave.
    impl_->printer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
}

bool PrintJob::ChoosePrinter(Window* parent, const std::string& documentName, const std::string& pdfPath) {
    Host& host = Host::Get();
    if (host.Scripted()) {
        const auto target = host.TakePrintTarget(documentName);
        // No path from the scripted host counts as a cancelled dialog.
        if (!target) return false;
        UsePdfFile(*target, documentName);
        return true;
    }
    impl_->printer.setDocName(ToQ(documentName));
    // Without a printer the dialog offers only the file; name it after the document.
    if (impl_->printer.outputFormat() == QPrinter::PdfFormat && !pdfPath.empty())
        impl_->printer.setOutputFileName(ToQ(pdfPath));
    // With no parent window, or one without an impl, the dialog has no owner.
    QWidget* owner = parent && parent->Impl() ? parent->Impl()->widget.data() : nullptr;
    QPrintDialog dialog(&impl_->printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

int PrintJob::DpiX() const { return impl_->printer.logicalDpiX(); }
int PrintJob::DpiY() const { return impl_->printer.logicalDpiY(); }

Size PrintJob::PageSize() const {
    // The page size is in printer pixels, inside the margins.
    const QRect r = impl_->printer.pageLayout().paintRectPixels(impl_->printer.resolution());
    return {r.width(), r.height()};
}

bool PrintJob::Begin() {
    // The document name is recorded on the host even if the painter then fails to start.
    Host::Get().printJobs.push_back(FromQ(impl_->printer.docName()));
    impl_->painter = std::make_unique<QPainter>();
    if (!impl_->painter->begin(&impl_->printer)) {
        impl_->painter.reset();
        return false;
    }
    impl_->surfaceImpl.painter = impl_->painter.get();
    impl_->surface = std::make_unique<Surface>(&impl_->surfaceImpl);
    impl_->pages = 1;
    return true;
}

void PrintJob::NewPage() {
    // Calls before Begin, or after End, do nothing.
    if (!impl_->painter) return;
    impl_->printer.newPage();
    ++impl_->pages;
}

// Valid only between a successful Begin and End, while the surface exists.
Surface& PrintJob::Page() { return *impl_->surface; }

void PrintJob::End() {
    if (!impl_->painter) return;
    // The surface is dropped before the painter it draws through is ended.
    impl_->surface.reset();
    impl_->painter->end();
    impl_->painter.reset();
}

int PrintJob::PagesStarted() const { return impl_->pages; }

} // namespace gui
