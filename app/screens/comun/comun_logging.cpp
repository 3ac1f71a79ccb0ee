/*
 * Gives the category declared in the header its one definition.
 */
#include "screens/comun/comun_logging.h"

Q_LOGGING_CATEGORY(lcUiComun, "quelvara.ui.comun")
