#pragma once
// The registration of a new business with its administrator: the body of POST "/register".

#include "core/json/json_fwd.h"

#include <QString>

enum class CondicionIva { monotributista, responsableInscripto, exento };

// The service's text of a VAT status ("monotributista", "responsable_inscripto", "exento").
QString condicionIvaValor(CondicionIva condicion);

struct TenantRegistrationData
{
    static inline const QString kRubroResidencia = QStringLiteral("Residencia geriátrica");

    QString nombreComercio;
    QString titular;
    QString rubro = kRubroResidencia;
    QString direccion;
    QString cuit;
    CondicionIva condicionIva = CondicionIva::monotributista;
    QString telefonoContacto;
    QString name;
    QString email;
    QString password; // as typed
    QString passwordConfirmation; // as typed

    // The 14 keys in order: "nombre_comercio", "titular", "rubro", "producto" ("quelvara"),
    // "contrato_version" ("1.0"), "direccion", "cuit", "condicion_iva", "telefono_contacto", "name",
    // "email", "password", "password_confirmation", "device_name" ("app-negocio"). Every text is
    // trimmed but the two passwords, which go exactly as typed.
    Json toJson() const;

    bool operator==(const TenantRegistrationData &) const = default;
};
