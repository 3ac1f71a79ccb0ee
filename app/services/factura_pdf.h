#pragma once
// The electronic invoice of a sale as a PDF: an 80 mm roll ticket (one page 226.77 pt wide, as tall
// as its content) or A4 pages (the header and footer repeat on every page and the lines flow over as
// many pages as they need). It shows what the service decided (type, letter, number, CAE, totals,
// IVA detail, QR text); only the net prices of an "A" invoice are worked out here.

#include "models/arca_model.h"
#include "models/venta_model.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// The PDF bytes of the sale's voucher with the issuer's data, built on a worker thread. Throws
// AppError when the document cannot be built: its fonts missing, an IVA rate that is not one of
// Argentina's (on an "A" invoice's lines, or in the IVA detail), a QR text longer than a QR code
// holds, a header taller than a page.
QCoro::Task<QByteArray> facturaPdf(ComprobanteArcaModel comprobante, ArcaEstado emisor, VentaModel venta,
                                   bool ticket = false);
// The same, at once, on the calling thread.
QByteArray facturaPdfBytes(const ComprobanteArcaModel &comprobante, const ArcaEstado &emisor, const VentaModel &venta,
                           bool ticket = false);

// "Factura B 0001-00000042.pdf": the type's name, a blank and the full number (empty when none), as
// the service sent them, made a safe file name (nombres_de_archivo.h; "factura.pdf" when nothing is left).
QString archivoFactura(const ComprobanteArcaModel &comprobante);

// "05/03/2024"; empty for no date.
QString fechaFactura(const std::optional<QDate> &fecha);
