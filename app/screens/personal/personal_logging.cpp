/*
 * Defines the lcUiPersonal logging category, whose output Qt filters by its name.
 */
#include "screens/personal/personal_logging.h"

Q_LOGGING_CATEGORY(lcUiPersonal, "quelvara.ui.personal")
