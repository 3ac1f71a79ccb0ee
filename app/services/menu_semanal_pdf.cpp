#include "services/menu_semanal_pdf.h"

#include "core/documents/documento_pdf.h"
#include "core/formato.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// The page: A4 landscape, 24 points of margin.
constexpr documento::TamanoPagina kA4Apaisada {841.89f, 595.276f, 24};
constexpr float kTitulo = 18;
constexpr float kSubtitulo = 12;
constexpr float kEspacio = 12; // between the subtitle and the table
constexpr float kCuerpo = 9; // table text
constexpr float kRelleno = 5; // inner space of a cell
constexpr float kPrimeraColumna = 70;
constexpr float kLinea = 0.5f; // the grid
constexpr documento::Rgb kFondoEncabezado = documento::Rgb::de(0x6B, 0x4E, 0x9B);
constexpr int kDias = 7;

// The dish of each day and meal (day by day, the meals in their order): the first of the diet in the
// list; none where the list has none.
QList<const QString *> platosDeLaSemana(const MenuSemanalDoc &doc, const QList<Opcion> &comidas)
{
    QList<const QString *> platos(kDias * comidas.size(), nullptr);
    std::array<QString, kDias> fechas;
    for (int d = 0; d < kDias; ++d)
        fechas[d] = fechaIso(doc.lunes.addDays(d));
    for (const MenuModel &m : doc.menus) {
        if (m.dieta != doc.dieta)
            continue;
        const auto dia = std::find(fechas.cbegin(), fechas.cend(), m.fecha);
        const auto comida = std::find_if(comidas.cbegin(), comidas.cend(),
                                         [&](const Opcion &o) { return o.valor == m.comida; });
        if (dia == fechas.cend() || comida == comidas.cend())
            continue;
        const QString *&plato = platos[(dia - fechas.cbegin()) * comidas.size() + (comida - comidas.cbegin())];
        if (!plato)
            plato = &m.descripcion;
    }
    return platos;
}

// A dish as its cell prints it: its own line breaks kept, its blank lines left out.
QString sinRenglonesEnBlanco(const QString &plato)
{
    if (!plato.contains(u'\n'))
        return plato;
    QStringList renglones = documento::textoImprimible(plato).split(u'\n');
    renglones.removeIf([](const QString &r) { return r.trimmed().isEmpty(); });
    return renglones.join(u'\n');
}

// A cell of the table: its text 5 in from the grid.
documento::BloqueP celdaMenu(const QString &texto, documento::Estilo estilo,
                             documento::Alineacion alineacion = documento::Alineacion::Izquierda)
{
    return documento::caja(documento::texto(texto, estilo, alineacion), documento::Marco {.relleno = kRelleno});
}

} // namespace

QByteArray menuSemanalPdf(const MenuSemanalDoc &doc)
{
    namespace d = documento;
    d::Documento pdf(d::Letra::Helvetica);

    const QString comercio = doc.comercio.value_or(QString()).trimmed();
    QString sub = QStringLiteral("Menú de la semana del ") + fechaCorta(doc.lunes) + QStringLiteral(" al ")
            + fechaCorta(doc.lunes.addDays(kDias - 1));
    if (doc.dieta != QLatin1String("General"))
        sub += QStringLiteral(" · Dieta ") + doc.dieta;
    QList<d::Pieza> cuerpo {
            {d::texto(comercio.isEmpty() ? QStringLiteral("Residencia") : comercio, {kTitulo, true})},
            {d::texto(sub, {kSubtitulo})},
            {d::espacio(kEspacio)},
    };

    // The table: the day, then the five meals sharing the rest. Its header, white on its ground, heads
    // the first day and every page the table goes on to; a day cut between pages keeps its name on
    // every part.
    const QList<Opcion> &comidas = comidasMenu();
    QList<d::Celda> titulos {d::fija(nullptr, kPrimeraColumna)};
    for (const Opcion &c : comidas)
        titulos.append(d::flexible(celdaMenu(c.etiqueta, {kCuerpo, true, d::kBlanco}, d::Alineacion::Centro)));
    const d::BloqueP encabezado =
            d::caja(d::filaReglada(titulos, kLinea), d::Marco {.conFondo = true, .fondo = kFondoEncabezado});

    const QList<const QString *> platos = platosDeLaSemana(doc, comidas);
    for (int dia = 0; dia < kDias; ++dia) {
        const QDate fecha = doc.lunes.addDays(dia);
        QList<d::Celda> celdas {
                d::rotulo(celdaMenu(nombreDia(fecha.dayOfWeek()) + QLatin1Char(' ') + QString::number(fecha.day()), {kCuerpo}),
                          kPrimeraColumna)};
        for (int c = 0; c < comidas.size(); ++c) {
            const QString *plato = platos[dia * comidas.size() + c];
            celdas.append(d::flexible(plato ? celdaMenu(sinRenglonesEnBlanco(*plato), {kCuerpo}) : nullptr));
        }
        const d::BloqueP fila = d::filaReglada(celdas, kLinea);
        cuerpo.append(dia == 0 ? d::Pieza {fila, nullptr, encabezado} : d::Pieza {fila, encabezado});
    }
    return pdf.paginas(kA4Apaisada, nullptr, d::BloqueP(), cuerpo);
}

QString nombreArchivoMenu(QDate lunes)
{
    return QStringLiteral("Menu ") + fechaIso(lunes) + QStringLiteral(".pdf");
}
