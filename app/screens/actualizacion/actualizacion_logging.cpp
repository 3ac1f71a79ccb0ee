/*
 * Defines the log category lcUiActualizacion, which logging rules address as
 * quelvara.ui.actualizacion.
 */
#include "screens/actualizacion/actualizacion_logging.h"

Q_LOGGING_CATEGORY(lcUiActualizacion, "quelvara.ui.actualizacion")
