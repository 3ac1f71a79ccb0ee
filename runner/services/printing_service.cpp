/*
 * Loads PDF bytes into a QPdfDocument and previews, prints or saves them. For print and preview,
 * printDocument loads the document, takes the printer's page from the first page and shows the Qt
 * dialog; printPdf then either copies the original bytes to a PDF file or draws the pages as
 * images. Sharing skips the loading and passes the bytes to the save dialog. The document and the
 * printer belong to the coroutine, so they stay alive while the dialog is awaited.
 */
#include "services/pdf_printing.h"
#include "services/service_kit.h"
#include "services/service_registrations.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

#include <QCoro/QCoroSignal>

namespace nativeservices {

QCoro::Task<std::unique_ptr<QPdfDocument>> loadPdf(QByteArray bytes)
{
    auto document = std::make_unique<QPdfDocument>();
    // The buffer must live as long as the document reads from it.
    auto *buffer = new QBuffer(document.get());
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer);
    // A change during load() is already reflected; a later one arrives from the event loop.
    while (document->status() == QPdfDocument::Status::Loading)
        co_await qCoro(document.get(), &QPdfDocument::statusChanged);
    // A document without pages counts as unreadable, so printDocument can go on to ask for the
    // size of page 0.
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() < 1)
        co_return std::unique_ptr<QPdfDocument>();
    co_return document;
}

void matchPageToDocument(const QPdfDocument &document, QPrinter &printer)
{
    const QSizeF points = document.pagePointSize(0);
    if (points.isEmpty())
        return;
    // A named paper in its orientation (A4 landscape for a page wider than tall), so that the print
    // dialog offers that paper rather than its default; a size no paper has stays as it is.
    const bool apaisada = points.width() > points.height();
    // Named papers are defined upright, so a wide page is turned before the match: 842 x 595
    // points becomes 595 x 842, which matches A4, and the Landscape orientation below turns it
    // back.
    const QPageSize size(apaisada ? points.transposed() : points, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    printer.setPageLayout(QPageLayout(size, apaisada ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    // With full page set, painting starts at the paper's corner rather than at the printable area,
    // in line with the full rectangle paintPdf draws into.
    printer.setFullPage(true);
}

bool paintPdf(QPdfDocument &document, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Enough for print quality without images of hundreds of megabytes.
    const int dpi = qMin(printer.resolution(), 300);
    const QRectF target = printer.pageLayout().fullRectPixels(printer.resolution());
    for (int page = 0; page < document.pageCount(); ++page) {
        // begin() has already started the first sheet, so a new one is asked for only from the
        // second page on.
        if (page > 0)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        // A point is 1/72 inch: an A4 page of 595 x 842 points at 300 dpi is rendered as 2479 x
        // 3508 pixels.
        const QSize pixels = (points * dpi / 72.0).toSize();
        const QImage image = document.render(page, pixels);
        if (image.isNull())
            continue;
        // Measured at the printer's own resolution, not the capped one. The scaling that follows
        // keeps only the proportions and grows or shrinks the page until it touches the target's
        // edges, so drawImage stretches the 300 dpi image on a 1200 dpi printer.
        QSizeF drawn = points * printer.resolution() / 72.0;
        drawn.scale(target.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(target.topLeft(), drawn), image);
    }
    return painter.end();
}

bool printsWholePdfFile(const QPrinter &printer)
{
    // A preview draws through an engine of its own, whatever the printer's format.
    const QPaintEngine *engine = printer.paintEngine();
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
            && printer.printRange() == QPrinter::AllPages && engine && engine->type() == QPaintEngine::Pdf;
}

bool printPdf(const QByteArray &bytes, QPdfDocument &document, QPrinter &printer)
{
    if (!printsWholePdfFile(printer))
        return paintPdf(document, printer);
    QSaveFile file(printer.outputFileName());
    // commit() puts the new file in place and runs only after every byte was written; if an
    // earlier step fails, the file that was there before is kept.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

namespace {

PlatformResult invalidPdf()
{
    return failure(platform::codes::kInvalidPdf, QStringLiteral("El documento no es un PDF válido"));
}

enum class PrintMode { Dialog, Preview };

QCoro::Task<PlatformResult> printDocument(PrintMode mode, QVariantMap args)
{
    const auto bytes = requiredBytes(args, QStringLiteral("bytes"));
    if (!bytes)
        co_return invalidArgument(QStringLiteral("Falta el documento"));
    // Loading comes before the dialog, so an invalid document is answered without showing one.
    const std::unique_ptr<QPdfDocument> document = co_await loadPdf(*bytes);
    if (!document)
        co_return invalidPdf();

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(args.value(QStringLiteral("name")).toString());
    matchPageToDocument(*document, printer);

    bool printed = false;
    if (mode == PrintMode::Preview) {
        QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(&printer, dialogParent());
        // The dialog may ask for painting more than once, and on a printer it passes in, so the
        // handler draws on target. The raw document pointer holds because the unique_ptr above
        // lives until the coroutine ends.
        QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                         [doc = document.get(), pdf = *bytes](QPrinter *target) { printPdf(pdf, *doc, *target); });
        // The preview dialog prints by itself when the user presses its print button.
        printed = co_await showDialog(dialog) == QDialog::Accepted;
        if (dialog)
            dialog->deleteLater();
    } else {
        QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, dialogParent());
        const bool accepted = co_await showDialog(dialog) == QDialog::Accepted;
        if (dialog)
            dialog->deleteLater();
        printed = accepted && printPdf(*bytes, *document, printer);
    }
    // False covers both a cancelled dialog and a print that did not succeed; neither is reported
    // as an error.
    co_return PlatformResult::ok(printed);
}

// Only the type of "bytes" is checked here: the content is saved as given, without being loaded as
// a PDF.
QCoro::Task<PlatformResult> shareDocument(QVariantMap args)
{
    const auto bytes = requiredBytes(args, QStringLiteral("bytes"));
    if (!bytes)
        co_return invalidArgument(QStringLiteral("Falta el documento"));
    QString filename = args.value(QStringLiteral("filename")).toString();
    const QStringList pdf {QStringLiteral("pdf")};
    const QString title;
    const SaveOutcome outcome = co_await saveWithDialog(title, filename, pdf, *bytes);
    if (outcome.error)
        co_return *outcome.error;
    // True when a file was saved, false when the user cancelled; a failed write has already
    // returned its error above.
    co_return PlatformResult::ok(outcome.path.has_value());
}

} // namespace

void registerPrinting(platform::Registrar &registrar, QObject *)
{
    addMethod(registrar, QStringLiteral("printing.preview"),
              [](QVariantMap args) { return printDocument(PrintMode::Preview, std::move(args)); });
    addMethod(registrar, QStringLiteral("printing.print"),
              [](QVariantMap args) { return printDocument(PrintMode::Dialog, std::move(args)); });
    addMethod(registrar, QStringLiteral("printing.share"), shareDocument);
}

} // namespace nativeservices
