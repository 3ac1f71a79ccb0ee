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

// Whether the printer writes a whole PDF file (the print dialog's "Print to File (PDF)" with every
// page), not a page preview, a paper printer or a range of pages.
bool printsWholePdfFile(const QPrinter &printer);

// Hands the document to the printer: to a PDF file its own bytes, as they are (its text, fonts and
// vectors stay; drawn pages would be images only), elsewhere its pages drawn (paintPdf). False when
// the file could not be written or the printer could not be started.
bool printPdf(const QByteArray &bytes, QPdfDocument &document, QPrinter &printer);

} // namespace nativeservices
