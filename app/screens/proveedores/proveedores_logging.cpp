/*
 * Defines the logging category that filter rules address as quelvara.ui.proveedores.
 */
#include "screens/proveedores/proveedores_logging.h"

Q_LOGGING_CATEGORY(lcUiProveedores, "quelvara.ui.proveedores")
