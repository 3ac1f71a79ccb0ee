/*
 * Defines the category that Qt's logging rules address as "quelvara.ui.compras".
 */
#include "screens/compras/compras_logging.h"

Q_LOGGING_CATEGORY(lcUiCompras, "quelvara.ui.compras")
