#pragma once
// The service's answer about the application's builds: the latest one, where to download it and
// the oldest build that may still be used.

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>

struct InfoVersion
{
    QString version; // the latest version's display name
    qint64 ultimaBuild = 0;
    std::optional<qint64> minimaBuild; // none: no minimum
    QString urlDescarga; // always https with a host
    std::optional<QString> notas; // trimmed; none when absent, not text or blank

    // None when the body breaks any rule: an object whose "version" and "url_descarga" are texts,
    // "ultima_build" a JSON integer, "minima_build" absent, null or an integer, and whose
    // "url_descarga" is an https address with a host.
    static std::optional<InfoVersion> desdeJson(const Json &body);

    bool operator==(const InfoVersion &) const = default;
};

enum class EstadoActualizacion { alDia, disponible, obligatoria };

// The state of the build `buildPropia` given the latest answer (none: no answer yet). The minimum
// decides first.
EstadoActualizacion estadoActualizacion(const std::optional<InfoVersion> &info, qint64 buildPropia);
