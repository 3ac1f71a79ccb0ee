/*
 * Maps the keys of clinical annotations to labels, icons and colours, and builds the list row of
 * one annotation from them. The tables are constant and looked up by exact key.
 * LineaAnotacion::estilo() decides the kind of line and tarjeta() adds resident, date, author and
 * text to it. Keys that no table knows still produce a row, through fallbacks.
 */
#include "screens/comun/anotaciones.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"


const QList<Vocablo> &tiposEvolucion()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and callers need no copy. The other vocabularies work the same way.
    static const QList<Vocablo> tabla {
            {QStringLiteral("enfermeria"), QStringLiteral("Enfermería")},
            {QStringLiteral("medica"), QStringLiteral("Médica")},
            {QStringLiteral("turno"), QStringLiteral("Parte de turno")},
            {QStringLiteral("general"), QStringLiteral("General")},
    };
    return tabla;
}

const QList<Vocablo> &tiposCuidado()
{
    static const QList<Vocablo> tabla {
            {QStringLiteral("higiene"), QStringLiteral("Higiene")},
            {QStringLiteral("cambio_postural"), QStringLiteral("Cambio postural")},
            {QStringLiteral("comida"), QStringLiteral("Comida")},
            {QStringLiteral("hidratacion"), QStringLiteral("Hidratación")},
            {QStringLiteral("deposicion"), QStringLiteral("Deposición")},
            {QStringLiteral("descanso"), QStringLiteral("Descanso")},
            {QStringLiteral("otro"), QStringLiteral("Otro")},
    };
    return tabla;
}

// The key "otro" is also in the care table, so a key alone does not tell an incident from a care
// record; estilo() looks at "clase" for that.
const QList<Vocablo> &tiposIncidencia()
{
    static const QList<Vocablo> tabla {
            {QStringLiteral("caida"), QStringLiteral("Caída")},
            {QStringLiteral("ulcera"), QStringLiteral("Úlcera o herida")},
            {QStringLiteral("conducta"), QStringLiteral("Conducta")},
            {QStringLiteral("salud"), QStringLiteral("Salud")},
            {QStringLiteral("otro"), QStringLiteral("Otro")},
    };
    return tabla;
}

const QList<Vocablo> &gravedades()
{
    static const QList<Vocablo> tabla {
            {QStringLiteral("leve"), QStringLiteral("Leve")},
            {QStringLiteral("moderada"), QStringLiteral("Moderada")},
            {QStringLiteral("grave"), QStringLiteral("Grave")},
    };
    return tabla;
}

// Scans in table order and compares exactly, case included: "caida" gives "Caída", while "Caida"
// gives nothing. Callers choose their own fallback.
std::optional<QString> etiquetaDe(const QList<Vocablo> &tabla, const QString &clave)
{
    for (const Vocablo &v : tabla) {
        if (v.clave == clave)
            return v.etiqueta;
    }
    return std::nullopt;
}

EstiloCuidado estiloCuidado(const QString &tipo)
{
    // The colours are written as ARGB, and fromRgba() keeps the alpha byte, here fully opaque. A
    // care type added to tiposCuidado() needs a row here too, or it is drawn with the fallback
    // below.
    static const QList<QPair<QString, EstiloCuidado>> tabla {
            {QStringLiteral("higiene"), {QStringLiteral("shower_outlined"), QColor::fromRgba(0xFF3D8FD1)}},
            {QStringLiteral("cambio_postural"),
             {QStringLiteral("airline_seat_flat_angled"), QColor::fromRgba(0xFF8B5FE0)}},
            {QStringLiteral("comida"), {QStringLiteral("restaurant"), QColor::fromRgba(0xFFE8896B)}},
            {QStringLiteral("hidratacion"), {QStringLiteral("local_drink_outlined"), QColor::fromRgba(0xFF1FA6A6)}},
            {QStringLiteral("deposicion"), {QStringLiteral("wc"), QColor::fromRgba(0xFF8D6E63)}},
            {QStringLiteral("descanso"), {QStringLiteral("bedtime_outlined"), QColor::fromRgba(0xFF5C6BC0)}},
    };
    for (const auto &[clave, estilo] : tabla) {
        if (clave == tipo)
            return estilo;
    }
    return {QStringLiteral("check_circle"), QColor::fromRgba(AppColors::muted)};
}

// "leve" has no branch of its own and takes the final return together with unknown keys.
QColor colorGravedad(const QString &gravedad)
{
    if (gravedad == QLatin1String("moderada"))
        return QColor::fromRgba(AppColors::warning);
    if (gravedad == QLatin1String("grave"))
        return QColor::fromRgba(AppColors::error);
    return QColor::fromRgba(AppColors::success);
}

// The order of the tests matters because the vocabularies share keys. With "clase" set to
// "incidencia", the type "otro" is titled "Incidencia: Otro"; without "clase" it is the care
// record "Otro".
LineaAnotacion::Estilo LineaAnotacion::estilo(const AnotacionModel &a)
{
    if (a.clase == QStringLiteral("incidencia")) {
        // Two colours here, not the three of colorGravedad(): a mild incident, or one with no
        // severity, still gets the warning colour.
        const QColor color = QColor::fromRgba(a.gravedad == QStringLiteral("grave") ? AppColors::error
                                                                                     : AppColors::warning);
        return {Clase::incidencia, QStringLiteral("report"), color,
                QStringLiteral("Incidencia: ") + etiquetaDe(tiposIncidencia(), a.tipo).value_or(a.tipo)};
    }
    // Only a missing "clase" opens the care lookup. Type "higiene" with some other "clase" falls
    // through to the evolution below and, being no evolution key, is titled with the raw
    // "higiene".
    if (!a.clase) {
        if (const std::optional<QString> cuidado = etiquetaDe(tiposCuidado(), a.tipo)) {
            const EstiloCuidado e = estiloCuidado(a.tipo);
            return {Clase::cuidado, e.icono, e.color, *cuidado};
        }
    }
    // This also catches whatever matched nothing above, so a row always has a title, icon and
    // colour.
    const QColor color = QColor::fromRgba(a.tipo == QLatin1String("medica") ? AppColors::coral : AppColors::purple);
    return {Clase::evolucion, QStringLiteral("edit_note"), color,
            etiquetaDe(tiposEvolucion(), a.tipo).value_or(a.tipo)};
}

// Absent parts are left out with their separators. A fall with resident, author and text becomes
// "Residente · Incidencia: Caída" over "05/03 09:07 · autor", then the text on a line of its own.
DatosTarjeta LineaAnotacion::tarjeta(const AnotacionModel &a, bool mostrarResidente)
{
    const Estilo e = estilo(a);
    QString titulo = e.titulo;
    if (mostrarResidente && a.residente && !a.residente->isEmpty())
        titulo = *a.residente + QStringLiteral(" · ") + titulo;
    QString subtitulo = fechaHora(a.fecha);
    if (a.autor)
        subtitulo += QStringLiteral(" · ") + *a.autor;
    if (a.texto && !a.texto->isEmpty())
        subtitulo += QLatin1Char('\n') + *a.texto;
    return DatosTarjeta {.titulo = titulo, .subtitulo = subtitulo, .icono = e.icono, .colorIcono = e.color, .insigniaIcono = true};
}
