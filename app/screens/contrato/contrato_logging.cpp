/*
 * Defines the logging category that filter rules address as "quelvara.ui.contrato".
 */
#include "screens/contrato/contrato_logging.h"

Q_LOGGING_CATEGORY(lcUiContrato, "quelvara.ui.contrato")
