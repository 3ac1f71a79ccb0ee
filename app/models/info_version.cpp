/*
 * Reads a version announcement and decides whether the running build is up to date, may update or
 * must. desdeJson gives none for a malformed reply instead of throwing, and estadoActualizacion
 * treats none as up to date.
 */
#include "models/info_version.h"

#include "core/https_address.h"
#include "core/json/json_reader.h"

std::optional<InfoVersion> InfoVersion::desdeJson(const Json &body)
{
    if (!body.is_object())
        return std::nullopt;
    // Gives a pointer into `body`, or null when the key is absent; a key holding null still gives
    // a pointer.
    const auto field = [&body](const char *key) -> const Json * {
        const auto it = body.find(key);
        return it == body.end() ? nullptr : &*it;
    };
    const Json *version = field("version");
    const Json *ultima = field("ultima_build");
    const Json *url = field("url_descarga");
    const Json *minima = field("minima_build");
    if (!version || !version->is_string() || !ultima || !ultima->is_number_integer() || !url
        || !url->is_string())
        return std::nullopt;
    if (minima && !minima->is_null() && !minima->is_number_integer())
        return std::nullopt;

    InfoVersion info;
    info.urlDescarga = json::qstr(url->get<std::string>());
    // An address that fails this test discards the whole announcement, a mandatory update
    // included.
    if (!isHttpsAddress(info.urlDescarga))
        return std::nullopt;

    info.version = json::qstr(version->get<std::string>());
    // The type test above accepts unsigned values too: 9223372036854775808 is an integer in JSON
    // but does not fit in qint64.
    try {
        info.ultimaBuild = json::integer(body, "ultima_build");
        info.minimaBuild = json::optInteger(body, "minima_build");
    } catch (const FormatError &) {
        return std::nullopt; // a build number out of range
    }
    // Notes are optional, so a wrong type or blank text leaves them none without rejecting the
    // rest.
    if (const Json *notas = field("notas"); notas && notas->is_string()) {
        const QString texto = json::qstr(notas->get<std::string>()).trimmed();
        if (!texto.isEmpty())
            info.notas = texto;
    }
    return info;
}

EstadoActualizacion estadoActualizacion(const std::optional<InfoVersion> &info, qint64 buildPropia)
{
    if (!info)
        return EstadoActualizacion::alDia;
    // The minimum is tested first because both conditions can hold: build 10 with minimum 12 and
    // latest 15 must give obligatoria. Build 12 meets that minimum and gets disponible.
    if (info->minimaBuild && *info->minimaBuild > buildPropia)
        return EstadoActualizacion::obligatoria;
    if (info->ultimaBuild > buildPropia)
        return EstadoActualizacion::disponible;
    return EstadoActualizacion::alDia;
}
