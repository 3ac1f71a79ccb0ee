/*
 * Defines the logging category quelvara.ui.residentes, the name its messages are filtered by.
 */
#include "screens/residentes/residentes_logging.h"

Q_LOGGING_CATEGORY(lcUiResidentes, "quelvara.ui.residentes")
