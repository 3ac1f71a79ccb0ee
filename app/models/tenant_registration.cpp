/*
 * Builds the registration request body from the form's fields, adding fixed product, contract and
 * device values. The VAT status passes through its own mapping to the service's text; nothing is
 * validated here.
 */
#include "models/tenant_registration.h"

#include "core/json/json_reader.h"

QString condicionIvaValor(CondicionIva condicion)
{
    switch (condicion) {
    case CondicionIva::monotributista:
        return QStringLiteral("monotributista");
    case CondicionIva::responsableInscripto:
        return QStringLiteral("responsable_inscripto");
    case CondicionIva::exento:
        return QStringLiteral("exento");
    }
    return {};
}

Json TenantRegistrationData::toJson() const
{
    // Strips whitespace at both ends only: "  Casa  Sol " becomes "Casa  Sol", and a blank field
    // is sent as an empty text.
    const auto trimmed = [](const QString &s) {
        return json::str(s.trimmed());
    };
    Json body = Json::object();
    body["nombre_comercio"] = trimmed(nombreComercio);
    body["titular"] = trimmed(titular);
    body["rubro"] = trimmed(rubro);
    body["producto"] = "quelvara";
    body["contrato_version"] = "1.0";
    body["direccion"] = trimmed(direccion);
    body["cuit"] = trimmed(cuit);
    body["condicion_iva"] = json::str(condicionIvaValor(condicionIva));
    body["telefono_contacto"] = trimmed(telefonoContacto);
    body["name"] = trimmed(name);
    body["email"] = trimmed(email);
    // Passwords bypass the trimming because a leading or trailing space can be part of one.
    body["password"] = json::str(password);
    body["password_confirmation"] = json::str(passwordConfirmation);
    body["device_name"] = "app-negocio";
    return body;
}
