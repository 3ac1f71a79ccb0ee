#pragma once
// The printed quote: one A4 document per quote, in PT Sans, with the business and the quote's
// number on every page, the customer, the lines (wrapping, breaking between pages, the title row on
// the first page only), the totals, the notes and the validity note, and "Documento no válido como
// factura." with "Página x de y" (when there is more than one page) at the foot of every page.

#include "models/presupuesto_model.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The PDF bytes of the quote, with the logo when its bytes are an image (anything else leaves the
// logo out). Reads both font assets on every call and keeps nothing. Throws AppError when the
// document cannot be built.
QByteArray presupuestoPdf(const PresupuestoModel &presupuesto, const std::optional<QByteArray> &logo);

// The business's logo for the document: the image at the address as stored (core/network/
// imagenes_remotas.h: no service address, no authorisation, 5 s to connect and 8 s to receive, at
// most 4 MB), made fit for the document off the window's thread (logoParaDocumento). Any failure
// gives none, silently.
QCoro::Task<std::optional<QByteArray>> logoDelComercio(std::optional<QString> url);

// presupuestoPdf() off the window's thread.
QCoro::Task<QByteArray> documentoPresupuesto(PresupuestoModel presupuesto, std::optional<QByteArray> logo);

// The logo as the document needs it: an image larger than the logo's place at 300 dpi is scaled down
// to it, keeping its proportions, as a PNG; a smaller one is kept as it came. None when the bytes are
// not an image that can be read.
std::optional<QByteArray> logoParaDocumento(const QByteArray &bytes);

// "Presupuesto 57 - Almacén Sur.pdf": the number and the customer's name when there is one, made a
// safe file name (nombres_de_archivo.h: a "/" of the name becomes "-", characters file systems
// refuse, controls and bidirectional marks are dropped, at most 200 bytes).
QString nombreArchivoPresupuesto(const PresupuestoModel &presupuesto);
