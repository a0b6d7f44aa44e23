#pragma once

// The Windows print spooler, without Qt, so that it can be compiled with a plain MinGW
// compiler on any machine. Windows only.

#include <string>
#include <vector>

namespace Tillbook::Winspool {

// Names of the local and connected printers; empty with `error` set when the spooler fails.
std::vector<std::wstring> listPrinters(std::string *error);

// Sends `bytes` to the printer as one RAW document. Every document started is ended and every
// printer handle opened is closed, whatever fails on the way.
bool sendRaw(const std::wstring &printer, const std::string &bytes,
             const std::wstring &documentName, std::string *error);

} // namespace Tillbook::Winspool
