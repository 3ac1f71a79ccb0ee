/*
 * Defines the log category lcUiArca, which logging rules address as quelvara.ui.arca.
 */
#include "screens/arca/arca_logging.h"

Q_LOGGING_CATEGORY(lcUiArca, "quelvara.ui.arca")
