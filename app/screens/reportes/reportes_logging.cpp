/*
 * Holds the single definition behind the header's lcUiReportes declaration.
 */
#include "screens/reportes/reportes_logging.h"

Q_LOGGING_CATEGORY(lcUiReportes, "quelvara.ui.reportes")
