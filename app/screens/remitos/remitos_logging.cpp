/*
 * Defines the log category of the remitos screens, under "quelvara.ui".
 */
#include "screens/remitos/remitos_logging.h"

Q_LOGGING_CATEGORY(lcUiRemitos, "quelvara.ui.remitos")
