#pragma once
// Printing and saving the invoice of a sale: the issuer's data from the e-invoicing state, the
// document from services/factura_pdf.h, the dialog from the platform.

#include "core/state/container.h"
#include "models/venta_model.h"

#include <QCoro/QCoroTask>

// The print dialog (with its preview) for the invoice of a sale whose voucher exists, as a ticket or
// on A4, under the voucher's file name. The issuer's data come from the e-invoicing state; when they
// cannot be read, it throws AppError "No pudimos leer los datos del emisor. Probá de nuevo." and
// prints nothing. A failure of the print itself propagates (PlatformException); the caller shows its
// text. Ends when the dialog closes.
QCoro::Task<void> imprimirFactura(state::Container &container, VentaModel venta, bool ticket = false);

// The A4 invoice handed to the system's save dialog under the voucher's file name; false when the
// person cancelled. Same failures as imprimirFactura.
QCoro::Task<bool> compartirFactura(state::Container &container, VentaModel venta);
