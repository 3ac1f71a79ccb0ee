/*
 * Defines the logging category that the Point screens' messages go through.
 */
#include "screens/point/point_logging.h"

Q_LOGGING_CATEGORY(lcUiPoint, "quelvara.ui.point")
