/*
 * Defines the log category that the credit-note screens write to.
 */
#include "screens/notas_credito/notas_credito_logging.h"

Q_LOGGING_CATEGORY(lcUiNotasCredito, "quelvara.ui.notas_credito")
