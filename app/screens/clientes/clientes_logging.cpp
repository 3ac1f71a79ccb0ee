/*
 * Defines the logging category for the customers' screens; Qt's filter rules select its messages
 * by the name given here.
 */
#include "screens/clientes/clientes_logging.h"

Q_LOGGING_CATEGORY(lcUiClientes, "quelvara.ui.clientes")
