#pragma once
// The outcomes of a sign-in call, and a sign-in that waits for the choice of a business.

#include "models/tenant_option.h"
#include "models/user_model.h"

#include <QList>
#include <QString>

#include <variant>

// The session is open: the token is stored and on the client already.
struct LoggedIn
{
    UserModel user;
    bool operator==(const LoggedIn &) const = default;
};

// The account belongs to several businesses; nothing was stored.
struct NeedsTenantSelection
{
    QList<TenantOption> tenants;
    bool operator==(const NeedsTenantSelection &) const = default;
};

using LoginResult = std::variant<LoggedIn, NeedsTenantSelection>;

// A password sign-in waiting for its business: completed by posting "/login" again with "tenant_id".
struct PendingPasswordSelection
{
    QString email;
    QString password; // as typed; held in memory only, never written anywhere
    QList<TenantOption> tenants;
    bool operator==(const PendingPasswordSelection &) const = default;
};

// A browser sign-in waiting for its business: completed by "/auth/google/select-tenant".
struct PendingGoogleDesktopSelection
{
    QString ticket;
    QList<TenantOption> tenants;
    bool operator==(const PendingGoogleDesktopSelection &) const = default;
};

using PendingTenantSelection = std::variant<PendingPasswordSelection, PendingGoogleDesktopSelection>;

// The businesses offered by a pending selection.
inline const QList<TenantOption> &tenantsOf(const PendingTenantSelection &pending)
{
    return std::visit([](const auto &p) -> const QList<TenantOption> & { return p.tenants; }, pending);
}
