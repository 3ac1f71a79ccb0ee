/*
 * Defines the logging category under which employee-screen messages can be filtered.
 */
#include "screens/empleados/empleados_logging.h"

Q_LOGGING_CATEGORY(lcUiEmpleados, "quelvara.ui.empleados")
