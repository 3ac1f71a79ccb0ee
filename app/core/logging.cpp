/*
 * Defines the Qt logging categories, one per area of the program; the quoted names are what
 * logging rules match against.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcApp, "quelvara.app")
Q_LOGGING_CATEGORY(lcPlatform, "quelvara.platform")
Q_LOGGING_CATEGORY(lcNetwork, "quelvara.network")
Q_LOGGING_CATEGORY(lcState, "quelvara.state")
Q_LOGGING_CATEGORY(lcAuth, "quelvara.auth")
Q_LOGGING_CATEGORY(lcDatabase, "quelvara.database")
Q_LOGGING_CATEGORY(lcSync, "quelvara.sync")
Q_LOGGING_CATEGORY(lcRealtime, "quelvara.realtime")
Q_LOGGING_CATEGORY(lcUi, "quelvara.ui")
