/*
 * Wraps the device label in the full Spanish sentence at construction, so message(), what() and
 * toString() agree.
 */
#include "core/fiscal_printer/fiscal_printer_driver.h"

FiscalPrinterNoImplementadoException::FiscalPrinterNoImplementadoException(const QString &label)
    : AppError(QStringLiteral("Todavía no hay soporte para imprimir en ") + label
               + QStringLiteral(". La venta se registró igual, pero el ticket fiscal hay que emitirlo por "
                                "fuera de la app por ahora.")),
      label_(label)
{ }
