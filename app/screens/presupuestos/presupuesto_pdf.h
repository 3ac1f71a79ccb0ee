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

// The business's logo: a GET of the address as stored, on a network manager of its own (no service
// address, no authorisation), 5 s to connect and 8 s to receive on appClock(). Only http and https
// addresses are asked for. Any failure (none, an error status, a time-out, no body, more than 4 MB)
// gives none, silently.
QCoro::Task<std::optional<QByteArray>> logoDelComercio(std::optional<QString> url);

// "Presupuesto 57 - Almacén Sur.pdf": the number, the customer's name when there is one, and none of
// \ / : * ? " < > | anywhere in the name.
QString nombreArchivoPresupuesto(const PresupuestoModel &presupuesto);
