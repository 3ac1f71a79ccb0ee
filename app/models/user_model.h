#pragma once
// The signed-in user as the service describes it: identity, roles, permissions, the business the
// session belongs to with its fiscal-printer settings, and the contract version still to be accepted.
// A changed user is a new UserModel.

#include "core/errors.h"

#include <QString>
#include <QStringList>

#include <optional>

struct UserModel
{
    QString id;
    QString name;
    QString email;
    std::optional<QString> avatarUrl;
    QStringList roles; // role slugs
    QStringList roleNames; // the roles' display names, in the same order
    QStringList permissions; // permission slugs

    // The business ("tenant"); all empty when the reply carries none.
    std::optional<QString> nombreComercio;
    std::optional<QString> logoUrl;
    std::optional<QString> impresoraFiscalMarca;
    std::optional<QString> impresoraFiscalPuerto;
    std::optional<qint64> impresoraFiscalBaudRate;

    // The contract version the business still has to accept; none when nothing is pending.
    std::optional<QString> contratoPendiente;

    // The business this session's local work belongs to: the trimmed trade name ("/me" carries no
    // business id); empty without one.
    QString negocio() const { return nombreComercio.value_or(QString()).trimmed(); }

    // The business administrator, who passes every permission test.
    static inline const QString kAdminRole = QStringLiteral("admin_comercio");

    // Reads a "/me" or sign-in user object; throws FormatError when a key is missing or mistyped.
    static UserModel fromJson(const Json &json);

    bool hasRole(const QString &slug) const { return roles.contains(slug); }
    bool hasPermission(const QString &slug) const
    {
        return hasRole(kAdminRole) || permissions.contains(slug);
    }
    // The role names joined with ", "; empty without roles.
    QString displayRole() const { return roleNames.join(QStringLiteral(", ")); }

    bool operator==(const UserModel &) const = default;
};
