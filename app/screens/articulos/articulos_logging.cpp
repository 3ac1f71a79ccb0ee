/*
 * Defines the logging category that this section's messages are filtered by.
 */
#include "screens/articulos/articulos_logging.h"

Q_LOGGING_CATEGORY(lcUiArticulos, "quelvara.ui.articulos")
