/*
 * Lists Windows printers and sends one raw document to a printer through the winspool API.
 * Failures are reported as text naming the failing call and the GetLastError code.
 */
#include "winspool_raw.h"

#include <windows.h>
#include <winspool.h>

namespace Tillbook::Winspool {

namespace {

std::string lastError(const char *what)
{
    return std::string(what) + " failed (Windows error " + std::to_string(GetLastError()) + ")";
}

} // namespace

std::vector<std::wstring> listPrinters(std::string *error)
{
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD returned = 0;
    // The first call only tells the buffer size.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed, 0);
    // A size of zero comes either from no printers or from a failed first call. In both cases the
    // list is empty and the error is left as it was.
    if (needed == 0)
        return {};
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &returned)) {
        if (error)
            *error = lastError("EnumPrintersW");
        return {};
    }
    std::vector<std::wstring> names;
    // Level 4 gives PRINTER_INFO_4W records at the start of the buffer, and their name strings
    // point into the same buffer, so each name is copied into the result.
    const auto *printers = reinterpret_cast<const PRINTER_INFO_4W *>(buffer.data());
    for (DWORD index = 0; index < returned; ++index)
        names.emplace_back(printers[index].pPrinterName);
    return names;
}

bool sendRaw(const std::wstring &printer, const std::string &bytes,
             const std::wstring &documentName, std::string *error)
{
    HANDLE handle = nullptr;
    // OpenPrinterW takes a non-const string, so the name is copied into a writable one. The
    // document name and data type are copied for the same reason.
    std::wstring name = printer;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) {
        if (error)
            *error = lastError("OpenPrinterW");
        return false;
    }
    std::wstring document = documentName;
    std::wstring dataType = L"RAW";
    DOC_INFO_1W info = {};
    info.pDocName = document.data();
    info.pOutputFile = nullptr;
    info.pDatatype = dataType.data();

    bool sent = false;
    if (StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
        if (error)
            *error = lastError("StartDocPrinterW");
    } else {
        if (StartPagePrinter(handle)) {
            DWORD written = 0;
            // A partial write counts as a failure: sent needs the call to succeed and the written
            // count to equal the size.
            sent = WritePrinter(handle, const_cast<char *>(bytes.data()), DWORD(bytes.size()),
                                &written)
                && written == bytes.size();
            if (!sent && error)
                *error = lastError("WritePrinter");
            // EndPagePrinter and EndDocPrinter run even after a failed write, and ClosePrinter
            // runs on every path past OpenPrinterW. Their own results are not checked.
            EndPagePrinter(handle);
        } else if (error) {
            *error = lastError("StartPagePrinter");
        }
        EndDocPrinter(handle);
    }
    ClosePrinter(handle);
    return sent;
}

} // namespace Tillbook::Winspool
