#pragma once
// PDF bytes drawn into a printer through QtPdf: what the print, preview and share handlers use.

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>

class QPdfDocument;
class QPrinter;

namespace nativeservices {

// Loads PDF bytes; none when they are not a readable PDF. The document keeps its own copy of the bytes.
QCoro::Task<std::unique_ptr<QPdfDocument>> loadPdf(QByteArray bytes);

// Sets the printer's page to the document's first page (no margins, full page).
void matchPageToDocument(const QPdfDocument &document, QPrinter &printer);

// Draws every page of the document onto the printer, one printer page each, scaled to fit.
// False when the printer could not be started.
bool paintPdf(QPdfDocument &document, QPrinter &printer);

} // namespace nativeservices
