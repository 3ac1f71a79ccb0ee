#include "controllers/auth_controller.h"

#include "services/auth_repository.h"
#include "services/google_auth_service.h"

AuthController::~AuthController() = default;
