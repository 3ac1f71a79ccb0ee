#pragma once
// A business (tenant) that the signed-in account may enter. Sign-in replies and the browser sign-in
// result carry a list of them; the business choice screen shows it.

#include "core/errors.h"

#include <QString>

struct TenantOption
{
    QString id;
    QString nombreComercio;

    // Reads {"id": text, "nombre_comercio": text}; both are required texts (FormatError otherwise).
    static TenantOption fromJson(const Json &json);

    friend bool operator==(const TenantOption &, const TenantOption &) = default;
};
