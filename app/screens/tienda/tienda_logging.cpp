/*
 * Defines the category "quelvara.ui.tienda", by which its messages can be filtered.
 */
#include "screens/tienda/tienda_logging.h"

Q_LOGGING_CATEGORY(lcUiTienda, "quelvara.ui.tienda")
