/*
 * Defines the Qt logging category that filter rules match as "quelvara.ui.medicacion".
 */
#include "screens/medicacion/medicacion_logging.h"

Q_LOGGING_CATEGORY(lcUiMedicacion, "quelvara.ui.medicacion")
