#pragma once
// The sections as the signed-in user sees them: the kit's table (core/app_sections.h) read with
// the user's permissions and role.

#include "core/app_sections.h"
#include "models/user_model.h"

#include <optional>

// The user's permissions, and whether the user is an administrator of the business.
AccesoSecciones accesoSecciones(const UserModel &user);
std::optional<AccesoSecciones> accesoSecciones(const std::optional<UserModel> &user);

// buildAppSections and seccionPermitida for a user: the same answers on every way in.
QList<AppSectionEntry> buildAppSections(const std::optional<UserModel> &user);
bool seccionPermitida(AppSection section, const std::optional<UserModel> &user);
