/*
 * Classifies a resident's notes as incidents, care or evolution entries and gives each kind its
 * title, icon and colour. The vocabulary tables map stored keys to Spanish labels and also help
 * decide the kind, since a note without a class counts as care when its type is in the care table.
 * LineaAnotacion::estilo() makes that decision once for two outputs: tarjeta() returns data for a
 * shared card, while the constructor builds a framed widget from the label and badge helpers here.
 * A change to the classification therefore shows in both.
 */
#include "screens/residentes/widgets/anotaciones.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_colors.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// Like the other tables here, this one is built on first use and lives until the program ends, so
// callers may keep the returned reference.
const QList<Vocablo> &tiposEvolucion()
{
    static const QList<Vocablo> tabla {
            {QStringLiteral("enfermeria"), QStringLiteral("Enfermería")},
            {QStringLiteral("medica"), QStringLiteral("Médica")},
            {QStringLiteral("turno"), QStringLiteral("Parte de turno")},
            {QStringLiteral("general"), QStringLiteral("General")},
    };
    return tabla;
}

// Adding a key here also changes classification: LineaAnotacion::estilo() treats a note without a
// class as care when its type is found in this table.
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

// No match gives nullopt rather than an empty text, so a caller can fall back to the raw key or,
// as estilo() does for care, use the result as a membership test.
std::optional<QString> etiquetaDe(const QList<Vocablo> &tabla, const QString &clave)
{
    for (const Vocablo &v : tabla) {
        if (v.clave == clave)
            return v.etiqueta;
    }
    return std::nullopt;
}

// "otro" has no entry of its own, so it takes the muted check mark at the end, as does any unknown
// type.
EstiloCuidado estiloCuidado(const QString &tipo)
{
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

// Anything other than "moderada" or "grave", including an unknown or empty value, gets the success
// colour, the same as "leve".
QColor colorGravedad(const QString &gravedad)
{
    if (gravedad == QLatin1String("moderada"))
        return QColor::fromRgba(AppColors::warning);
    if (gravedad == QLatin1String("grave"))
        return QColor::fromRgba(AppColors::error);
    return QColor::fromRgba(AppColors::success);
}

QWidget *insigniaRedonda(const QString &icono, const QColor &color, int lado, QWidget *parent)
{
    auto *insignia = new QLabel(parent);
    insignia->setObjectName(QStringLiteral("insigniaRedonda"));
    insignia->setFixedSize(lado, lado);
    insignia->setAlignment(Qt::AlignCenter);
    // A soft disc of the colour with the icon on it, painted (each kind of note has its own colour).
    const qreal escala = insignia->devicePixelRatioF();
    // The pixmap is allocated in device pixels and then told its ratio, so the drawing below can
    // use logical units and stay sharp. At a ratio of 2, a badge of 36 gets 72 by 72 pixels.
    QPixmap imagen(QSize(lado, lado) * escala);
    imagen.setDevicePixelRatio(escala);
    // A new pixmap has undefined contents; without this fill the corners outside the disc could
    // show garbage.
    imagen.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is being painted on.
        QPainter p(&imagen);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fondo = color;
        // 31 of 255 is about 12% opacity. Only the disc's copy of the colour is thinned; the icon
        // uses the full colour.
        fondo.setAlpha(31);
        p.setPen(Qt::NoPen);
        p.setBrush(fondo);
        p.drawEllipse(QRectF(0, 0, lado, lado));
        // The icon takes 55% of the side in whole numbers. For 36, 36 * 11 / 20 gives 19 and the
        // margin is (36 - 19) / 2 = 8, so an odd remainder leaves one extra unit at the right and
        // bottom.
        const int ladoIcono = lado * 11 / 20;
        const int margen = (lado - ladoIcono) / 2;
        p.drawPixmap(QRect(margen, margen, ladoIcono, ladoIcono), iconoPixmap(icono, color, ladoIcono, escala));
    }
    insignia->setPixmap(imagen);
    return insignia;
}

// The colour is not set directly: it is turned into a tone name and applied as a theme role,
// together with the bold role when asked for.
QLabel *textoColor(const QString &texto, const QColor &color, bool negrita)
{
    auto *l = new QLabel(texto);
    l->setTextFormat(Qt::PlainText);
    AppTheme::darRol(l, negrita ? QStringLiteral("negrita") : QString(), AppTheme::nombreTono(color));
    return l;
}

QLabel *textoNegrita(const QString &texto, const char *nombre)
{
    auto *l = new QLabel(texto);
    l->setObjectName(QLatin1String(nombre));
    l->setTextFormat(Qt::PlainText);
    AppTheme::darRol(l, QStringLiteral("negrita"));
    return l;
}

// The author is appended only when present, so a note without one shows the time with no trailing
// separator.
QLabel *textoCuando(const QDateTime &cuando, const std::optional<QString> &autor, const char *nombre)
{
    QString texto = fechaHora(cuando);
    if (autor)
        texto += QStringLiteral(" · ") + *autor;
    auto *hora = new QLabel(texto);
    hora->setObjectName(QLatin1String(nombre));
    hora->setTextFormat(Qt::PlainText);
    hora->setProperty("secondary", true);
    AppTheme::darRol(hora, QStringLiteral("pequena"));
    return hora;
}

// The order of the checks matters. "otro" is both an incident and a care type, so the class is
// tested first: with class "incidencia" it becomes "Incidencia: Otro", with no class it is care.
// Everything left is an evolution entry, and an unknown type shows its raw key as the title.
LineaAnotacion::Estilo LineaAnotacion::estilo(const AnotacionModel &a)
{
    if (a.clase == QStringLiteral("incidencia")) {
        // Incidents have two colours only: "grave" is red and the rest, "leve" included, use the
        // warning colour, unlike colorGravedad(), which gives "leve" the success colour.
        const QColor color = QColor::fromRgba(a.gravedad == QStringLiteral("grave") ? AppColors::error
                                                                                     : AppColors::warning);
        return {Clase::incidencia, QStringLiteral("report"), color,
                QStringLiteral("Incidencia: ") + etiquetaDe(tiposIncidencia(), a.tipo).value_or(a.tipo)};
    }
    // The care table is consulted only when the note has no class; with no class, "comida" is care
    // while "turno" is not found there and falls through to evolution.
    if (!a.clase) {
        if (const std::optional<QString> cuidado = etiquetaDe(tiposCuidado(), a.tipo)) {
            const EstiloCuidado e = estiloCuidado(a.tipo);
            return {Clase::cuidado, e.icono, e.color, *cuidado};
        }
    }
    const QColor color = QColor::fromRgba(a.tipo == QLatin1String("medica") ? AppColors::coral : AppColors::purple);
    return {Clase::evolucion, QStringLiteral("edit_note"), color,
            etiquetaDe(tiposEvolucion(), a.tipo).value_or(a.tipo)};
}

// The title can read "Name · Incidencia: Caída". The subtitle holds the time and author on one
// line and the note's text after a line break, both parts left out when absent.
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

LineaAnotacion::LineaAnotacion(const AnotacionModel &a, bool mostrarResidente, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("lineaAnotacion"));
    setProperty("card", true);
    setProperty("static", true);
    const Estilo e = estilo(a);

    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 10, 14, 10);
    fila->setSpacing(12);
    fila->addWidget(insigniaRedonda(e.icono, e.color, 36), 0, Qt::AlignTop);

    auto *textos = new QVBoxLayout;
    textos->setSpacing(4);
    auto *primera = new Flujo(8);
    // The name needs both the caller's request and a non-empty value, the same condition as in
    // tarjeta(), so a missing resident leaves no blank label.
    if (mostrarResidente && a.residente && !a.residente->isEmpty())
        primera->addWidget(textoNegrita(*a.residente, "anotacionResidente"));
    auto *titulo = textoColor(e.titulo, e.color, true);
    titulo->setObjectName(QStringLiteral("anotacionTitulo"));
    primera->addWidget(titulo);
    primera->addWidget(textoCuando(a.fecha, a.autor, "anotacionHora"));
    textos->addLayout(primera);
    if (a.texto && !a.texto->isEmpty()) {
        auto *texto = new QLabel(*a.texto);
        texto->setObjectName(QStringLiteral("anotacionTexto"));
        // The note is free text, so it is shown literally; automatic format detection could
        // swallow anything that looks like a tag.
        texto->setTextFormat(Qt::PlainText);
        texto->setWordWrap(true);
        textos->addWidget(texto);
    }
    // The labels have no parent until this call: attaching the nested layouts to the frame's own
    // layout hands them to the frame, which then owns and deletes them.
    fila->addLayout(textos, 1);
}
