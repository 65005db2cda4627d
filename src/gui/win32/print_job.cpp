#include "gui/print_job.h"

#include "gui/host.h"
#include "gui/win32/impl.h"

#include <cderr.h>
#include <commdlg.h>
#include <winspool.h>

#include <cmath>
#include <vector>

namespace gui {

struct PrintJobImpl {
    std::string documentName;
    // A printer: its DC once chosen.
    HDC printer = nullptr;
    std::wstring outputFile; // where a printer that writes files puts this job
    // A file named .emf: the pages go to enhanced metafiles (page n > 1: "<stem>-n.emf").
    bool metafile = false;
    std::string metafilePath;
    int dpi = 600;
    Size page;
    HDC pageDc = nullptr; // the metafile of the page being drawn
    SurfaceImpl surfaceImpl;
    std::unique_ptr<Surface> surface;
    int pages = 0;
    bool started = false;

    std::string PagePath(int n) const {
        if (n <= 1) return metafilePath;
        const std::size_t dot = metafilePath.rfind('.');
        return metafilePath.substr(0, dot) + "-" + std::to_string(n) + (dot == std::string::npos ? "" : metafilePath.substr(dot));
    }
    bool OpenPage();
    void ClosePage();
    void Release();
};

namespace {
// A printer of this system that writes PDF files.
std::wstring PdfPrinter() {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), needed, &needed, &count))
        return {};
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const std::wstring name = info[i].pPrinterName ? info[i].pPrinterName : L"";
        if (name.find(L"PDF") != std::wstring::npos) return name;
    }
    return {};
}

// The sheet as the desktop's locale has it: letter where inches are the measure, else A4; less a
// quarter inch all round, as most printers leave.
Size Printable(int dpi) {
    wchar_t measure[4] = L"0";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4);
    const bool letter = measure[0] == L'1';
    const double w = letter ? 8.5 : 210 / 25.4, h = letter ? 11.0 : 297 / 25.4;
    return Size{int(std::lround((w - 0.5) * dpi)), int(std::lround((h - 0.5) * dpi))};
}
} // namespace

bool PrintJobImpl::OpenPage() {
    if (metafile) {
        HDC screen = GetDC(nullptr);
        const int refX = GetDeviceCaps(screen, LOGPIXELSX), refY = GetDeviceCaps(screen, LOGPIXELSY);
        // The frame in hundredths of a millimetre.
        RECT frame{0, 0, int(std::lround(page.cx * 2540.0 / dpi)), int(std::lround(page.cy * 2540.0 / dpi))};
        const std::wstring description = Wide("kelmora") + L'\0' + Wide(documentName) + L'\0';
        pageDc = CreateEnhMetaFileW(screen, Wide(PagePath(pages + 1)).c_str(), &frame, description.c_str());
        ReleaseDC(nullptr, screen);
        if (!pageDc) return false;
        // The page is drawn in the printer's dots; the file keeps them at the reference device's scale.
        SetMapMode(pageDc, MM_ANISOTROPIC);
        SetWindowExtEx(pageDc, page.cx, page.cy, nullptr);
        SetViewportExtEx(pageDc, MulDiv(page.cx, refX, dpi), MulDiv(page.cy, refY, dpi), nullptr);
        surfaceImpl.Begin(pageDc);
    } else {
        if (StartPage(printer) <= 0) return false;
        surfaceImpl.Begin(printer);
    }
    surface = std::make_unique<Surface>(&surfaceImpl);
    ++pages;
    return true;
}

void PrintJobImpl::ClosePage() {
    if (!surface) return;
    surface.reset();
    surfaceImpl.End();
    if (metafile) {
        DeleteEnhMetaFile(CloseEnhMetaFile(pageDc));
        pageDc = nullptr;
    } else {
        EndPage(printer);
    }
}

void PrintJobImpl::Release() {
    if (printer) DeleteDC(printer);
    printer = nullptr;
}

PrintJob::PrintJob() : impl_(std::make_unique<PrintJobImpl>()) {}

PrintJob::~PrintJob() {
    End();
    impl_->Release();
}

void PrintJob::UsePdfFile(const std::string& path, const std::string& documentName, int dpi) {
    impl_->Release();
    impl_->documentName = documentName;
    impl_->dpi = dpi;
    impl_->metafile = false;
    const std::wstring pdf = PdfPrinter();
    const bool emf = path.size() > 4 && path.compare(path.size() - 4, 4, ".emf") == 0;
    if (!pdf.empty() && !emf) {
        impl_->printer = CreateDCW(L"WINSPOOL", pdf.c_str(), nullptr, nullptr);
        impl_->outputFile = Wide(path);
    }
    if (emf) {
        // Pages kept as enhanced metafiles: what was drawn can be read back without a printer.
        impl_->metafile = true;
        impl_->metafilePath = path;
        impl_->page = Printable(dpi);
    }
    // Otherwise, with no printer that writes PDF, Begin fails: nothing would write the file asked for.
}

bool PrintJob::ChoosePrinter(Window* parent, const std::string& documentName, const std::string& pdfPath) {
    Host& host = Host::Get();
    if (host.Scripted()) {
        const auto target = host.TakePrintTarget(documentName);
        if (!target) return false;
        UsePdfFile(*target, documentName);
        return true;
    }
    impl_->Release();
    impl_->documentName = documentName;
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = parent && parent->Impl() ? GetAncestor(parent->Impl()->hwnd, GA_ROOT) : nullptr;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
    if (!PrintDlgW(&pd)) {
        if (CommDlgExtendedError() == PDERR_NODEFAULTPRN && !pdfPath.empty()) {
            // No printer at all: the printout goes to a file named after the document.
            UsePdfFile(pdfPath, documentName);
            return true;
        }
        return false;
    }
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    impl_->printer = pd.hDC;
    impl_->metafile = false;
    impl_->outputFile.clear();
    return impl_->printer != nullptr;
}

int PrintJob::DpiX() const { return impl_->metafile ? impl_->dpi : GetDeviceCaps(impl_->printer, LOGPIXELSX); }
int PrintJob::DpiY() const { return impl_->metafile ? impl_->dpi : GetDeviceCaps(impl_->printer, LOGPIXELSY); }

Size PrintJob::PageSize() const {
    if (impl_->metafile) return impl_->page;
    return Size{GetDeviceCaps(impl_->printer, HORZRES), GetDeviceCaps(impl_->printer, VERTRES)};
}

bool PrintJob::Begin() {
    Host::Get().printJobs.push_back(impl_->documentName);
    if (!impl_->metafile) {
        if (!impl_->printer) return false;
        const std::wstring name = Wide(impl_->documentName);
        DOCINFOW di{};
        di.cbSize = sizeof di;
        di.lpszDocName = name.c_str();
        di.lpszOutput = impl_->outputFile.empty() ? nullptr : impl_->outputFile.c_str();
        if (StartDocW(impl_->printer, &di) <= 0) return false;
    }
    impl_->started = true;
    if (!impl_->OpenPage()) {
        End();
        return false;
    }
    return true;
}

void PrintJob::NewPage() {
    if (!impl_->started) return;
    impl_->ClosePage();
    impl_->OpenPage();
}

Surface& PrintJob::Page() { return *impl_->surface; }

void PrintJob::End() {
    if (!impl_->started) return;
    impl_->ClosePage();
    if (!impl_->metafile) EndDoc(impl_->printer);
    impl_->started = false;
}

int PrintJob::PagesStarted() const { return impl_->pages; }

} // namespace gui
