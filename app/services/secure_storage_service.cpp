#include "services/secure_storage_service.h"
