/*
 * Defines the log category that the profile screen writes to.
 */
#include "screens/perfil/perfil_logging.h"

Q_LOGGING_CATEGORY(lcUiPerfil, "quelvara.ui.perfil")
