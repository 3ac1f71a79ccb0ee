/*
 * Defines the category "quelvara.ui.turno", by which its messages can be filtered.
 */
#include "screens/turno/turno_logging.h"

Q_LOGGING_CATEGORY(lcUiTurno, "quelvara.ui.turno")
