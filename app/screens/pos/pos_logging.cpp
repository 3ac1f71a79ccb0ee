/*
 * Defines the logging category for the point of sale's messages.
 */
#include "screens/pos/pos_logging.h"

Q_LOGGING_CATEGORY(lcUiPos, "quelvara.ui.pos")
