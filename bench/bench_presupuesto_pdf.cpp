// The printed quote, each figure beside its baseline in the same run, repeated and interleaved:
//  - presupuestoPdf of a 200-line quote against a bare libharu document of the same content (the
//    header on every page, the client, the table's rows with their rules, the totals, the notes and
//    the foot) in the same two embedded PT Sans fonts, rows at fixed places and libharu's own
//    wrapping (target 1.5x or less, as the weekly menu's);
//  - the 200-line quote against a one-line quote: both embed the two fonts; the long one lays out
//    and draws its pages twice (the page count first) (target 2x or less).
//
//   bench_presupuesto_pdf

#include "core/formato.h"
#include "ratio_reporter.h"
#include "services/presupuesto_pdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <array>
#include <utility>

namespace {

// Builds the quote that every benchmark here prints, the same for a given line count. It fills
// each optional field that presupuestoDesnudo dereferences without a test (both dates, the
// client's name and document, the notes), so those must stay set. With one line the subtotal is
// 10000, the discount 1000 and the total 9000.
PresupuestoModel presupuesto(int lineas)
{
    PresupuestoModel p;
    p.id = QStringLiteral("p1");
    p.numero = 42;
    p.fechaDeCreacion = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
    p.validoHasta = QDate(2026, 12, 25);
    p.clienteNombre = QStringLiteral("Almacén Don Tito");
    p.clienteDniCuit = QStringLiteral("20-22333444-5");
    p.comercio = ComercioPresupuesto {QStringLiteral("Residencia Quelvara"), QStringLiteral("30-71234567-8"),
                                      QStringLiteral("Av. Pellegrini 1450"), QStringLiteral("341 555-0199"),
                                      std::nullopt, std::nullopt};
    QList<PresupuestoItemModel> items;
    qint64 total = 0;
    for (int i = 0; i < lineas; ++i) {
        const qint64 precio = 10000 + 137 * i;
        items.append({QStringLiteral("a%1").arg(i),
                      i % 10 == 3 ? QStringLiteral("Pañales adultos talle G x 8, presentación hospitalaria con barrera "
                                                   "antiderrame, caja cerrada de 12 paquetes")
                                  : QStringLiteral("Artículo de prueba número %1").arg(i),
                      1 + i % 4, precio, precio * (1 + i % 4)});
        total += precio * (1 + i % 4);
    }
    p.items = items;
    p.subtotal = total;
    p.descuento = total / 10;
    // The total subtracts the same truncated tenth that the discount holds, so subtotal minus
    // discount equals the total exactly. A subtotal of 10137 would give 1013 and 9124.
    p.total = total - total / 10;
    p.observaciones = QStringLiteral("Entrega en 48 horas.");
    return p;
}

void unaLinea(benchmark::State &state)
{
    // The quote is built outside the loop, so only the making of the PDF is timed.
    const PresupuestoModel p = presupuesto(1);
    for (auto _ : state) {
        const QByteArray pdf = presupuestoPdf(p, std::nullopt);
        benchmark::DoNotOptimize(pdf.data());
    }
}

void doscientasLineas(benchmark::State &state)
{
    const PresupuestoModel p = presupuesto(200);
    for (auto _ : state) {
        const QByteArray pdf = presupuestoPdf(p, std::nullopt);
        benchmark::DoNotOptimize(pdf.data());
    }
}

// The kit's two fonts, as files libharu can embed (copied once from the program's resources).
const QByteArray &fuente(bool negrita)
{
    // Declared before rutas because the initialiser of rutas writes into it. Being static, the
    // folder and its files last until the program ends, and the returned paths stay usable until
    // then.
    static QTemporaryDir carpeta;
    static const std::array<QByteArray, 2> rutas = [] {
        std::array<QByteArray, 2> r;
        const char *nombres[2] = {"PT_Sans-Web-Regular.ttf", "PT_Sans-Web-Bold.ttf"};
        for (int i = 0; i < 2; ++i) {
            const QString destino = carpeta.filePath(QString::fromLatin1(nombres[i]));
            QFile::copy(QStringLiteral(":/assets/fonts/") + QString::fromLatin1(nombres[i]), destino);
            // libharu opens the file itself and takes a narrow path, hence the conversion to the
            // system's file name encoding.
            r[i] = QFile::encodeName(destino);
        }
        return r;
    }();
    return rutas[negrita ? 1 : 0];
}

// A bare quote: libharu alone, the same texts in the same fonts and sizes, every row at a fixed
// place (two lines for the long descriptions, wrapped by libharu), a new page when the next row
// does not fit.
QByteArray presupuestoDesnudo(const PresupuestoModel &p)
{
    // Sizes are in points on an A4 page. PDF coordinates start at the bottom left, so kAlto minus
    // n means n points below the top edge.
    constexpr float kAncho = 595.28f, kAlto = 841.89f, kMargen = 36, kFila = 25;
    HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    // Registers libharu's UTF-8 encoder; it has to come before the encoder is selected and before
    // the fonts are requested with it.
    HPDF_UseUTFEncodings(pdf);
    HPDF_SetCurrentEncoder(pdf, "UTF-8");
    // HPDF_TRUE embeds the font. Both fonts are loaded anew for each document, so their reading
    // and embedding count in the baseline's time.
    HPDF_Font regular = HPDF_GetFont(pdf, HPDF_LoadTTFontFromFile(pdf, fuente(false).constData(), HPDF_TRUE), "UTF-8");
    HPDF_Font negrita = HPDF_GetFont(pdf, HPDF_LoadTTFontFromFile(pdf, fuente(true).constData(), HPDF_TRUE), "UTF-8");
    // Writes one line of text with its baseline at y. When derecha is true, x is the right edge
    // and the text's width is subtracted from it, which is why the font is set before measuring.
    // The page must have a text object open.
    const auto escribir = [](HPDF_Page page, HPDF_Font f, float tam, float x, float y, const QString &t,
                             bool derecha = false) {
        const QByteArray u = t.toUtf8();
        HPDF_Page_SetFontAndSize(page, f, tam);
        HPDF_Page_TextOut(page, derecha ? x - HPDF_Page_TextWidth(page, u.constData()) : x, y, u.constData());
    };
    const ComercioPresupuesto c = p.comercio.value_or(ComercioPresupuesto {});
    const QList<PresupuestoItemModel> items = p.items.value_or(QList<PresupuestoItemModel> {});
    const float derecha = kAncho - kMargen;
    // Right edges of the four columns: 84, 344, 435 and 559.28. The description lies between the
    // first two and, with 6 points of padding on each side, wraps at 248 points.
    const float columnas[4] = {kMargen + 48, kMargen + 48 + 260, kMargen + 48 + 260 + 91, derecha};
    HPDF_Page page = nullptr;
    // Top of the next free row; it decreases as the page fills.
    float y = 0;
    int pagina = 0;
    // Starts a page with its header and foot, and leaves its text object open with y at the first
    // free row. The code that follows relies on both. Only the current page number is printed, so
    // a single pass over the rows is enough.
    const auto nuevaPagina = [&] {
        // The text object of the page being left must be closed; on the first call there is no
        // such page.
        if (page)
            HPDF_Page_EndText(page);
        page = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        ++pagina;
        HPDF_Page_SetRGBStroke(page, 0xDD / 255.0f, 0xE0 / 255.0f, 0xEC / 255.0f);
        HPDF_Page_SetLineWidth(page, 1.5f);
        // The rule is drawn before the text begins, because libharu rejects path operations inside
        // a text object.
        HPDF_Page_MoveTo(page, kMargen, kAlto - 110);
        HPDF_Page_LineTo(page, derecha, kAlto - 110);
        HPDF_Page_Stroke(page);
        HPDF_Page_BeginText(page);
        escribir(page, negrita, 16, kMargen, kAlto - 52, c.nombreDelComercio);
        escribir(page, regular, 9, kMargen, kAlto - 66, QStringLiteral("CUIT ") + c.cuit.value_or(QString()));
        escribir(page, regular, 9, kMargen, kAlto - 78, c.direccion.value_or(QString()));
        escribir(page, regular, 9, kMargen, kAlto - 90, c.telefonoDeContacto.value_or(QString()));
        escribir(page, negrita, 18, derecha, kAlto - 54, QStringLiteral("PRESUPUESTO"), true);
        // Pads the number with zeros to six digits: 42 is printed as 000042.
        escribir(page, regular, 12, derecha, kAlto - 70, QStringLiteral("N° %1").arg(p.numero, 6, 10, QLatin1Char('0')),
                 true);
        escribir(page, regular, 10, derecha, kAlto - 84,
                 QStringLiteral("Fecha: ") + fechaCorta(p.fechaDeCreacion->toLocalTime()), true);
        escribir(page, regular, 10, derecha, kAlto - 96, QStringLiteral("Válido hasta: ") + fechaCorta(*p.validoHasta),
                 true);
        escribir(page, regular, 8, kMargen, kMargen, QStringLiteral("Documento no válido como factura."));
        escribir(page, regular, 8, derecha, kMargen, QStringLiteral("Página %1").arg(pagina), true);
        y = kAlto - 130;
    };
    // Draws one table row of height alto and the rule under it, then moves y down. The texts come
    // in column order: quantity, description, unit price, subtotal.
    const auto fila = [&](const QStringList &textos, HPDF_Font f, float tam, float alto) {
        // A row may not reach below 56 points, which keeps it 20 above the foot's baseline at 36.
        if (y - alto < kMargen + 20)
            nuevaPagina();
        escribir(page, f, tam, columnas[0] - 6, y - 7 - tam, textos[0], true);
        const QByteArray descripcion = textos[1].toUtf8();
        HPDF_Page_SetFontAndSize(page, f, tam);
        // libharu breaks the description into lines inside this box, and text that does not fit
        // the box is left out, so alto must allow for the lines expected.
        HPDF_Page_TextRect(page, columnas[0] + 6, y - 7, columnas[1] - 6, y - alto, descripcion.constData(),
                           HPDF_TALIGN_LEFT, nullptr);
        escribir(page, f, tam, columnas[2] - 6, y - 7 - tam, textos[2], true);
        escribir(page, f, tam, columnas[3] - 6, y - 7 - tam, textos[3], true);
        // The text object is closed to draw the rule and reopened afterwards, so the next row
        // finds the page as nuevaPagina left it.
        HPDF_Page_EndText(page);
        HPDF_Page_MoveTo(page, kMargen, y - alto);
        HPDF_Page_LineTo(page, derecha, y - alto);
        HPDF_Page_Stroke(page);
        HPDF_Page_BeginText(page);
        y -= alto;
    };
    nuevaPagina();
    escribir(page, regular, 9, kMargen + 10, y - 12, QStringLiteral("Cliente"));
    escribir(page, negrita, 12, kMargen + 10, y - 27, *p.clienteNombre);
    escribir(page, regular, 10, kMargen + 10, y - 41, QStringLiteral("DNI/CUIT ") + *p.clienteDniCuit);
    y -= 64;
    // The column titles go through fila like any row, but only once: nuevaPagina does not repeat
    // them on later pages.
    fila({QStringLiteral("CANT."), QStringLiteral("DESCRIPCIÓN"), QStringLiteral("PRECIO UNIT."), QStringLiteral("SUBTOTAL")},
         negrita, 9, kFila);
    // Descriptions over 40 characters get 43 points (2 * 25 - 7), room for two lines; the short
    // ones of the 200-line quote have at most 29 and take 25.
    for (const PresupuestoItemModel &item : items)
        fila({QString::number(item.cantidad), item.articuloDescripcion, pesosDeCentavos(item.precioUnitario),
              pesosDeCentavos(item.subtotal)},
             regular, 11, item.articuloDescripcion.size() > 40 ? 2 * kFila - 7 : kFila);
    const std::pair<QString, QString> totales[3] = {
            {QStringLiteral("Subtotal"), pesosDeCentavos(p.subtotal.value_or(p.total))},
            {QStringLiteral("Descuento"), QStringLiteral("- ") + pesosDeCentavos(p.descuento.value_or(0))},
            {QStringLiteral("TOTAL"), pesosDeCentavos(p.total)}};
    for (const auto &[etiqueta, valor] : totales) {
        // Each total checks for room by itself, so the three may be split between two pages.
        if (y - 24 < kMargen + 20)
            nuevaPagina();
        escribir(page, regular, 11, derecha - 110, y - 15, etiqueta, true);
        escribir(page, negrita, 11, derecha, y - 15, valor, true);
        y -= 24;
    }
    escribir(page, negrita, 12, kMargen, y - 30, QStringLiteral("Observaciones"));
    escribir(page, regular, 10, kMargen, y - 46, *p.observaciones);
    escribir(page, regular, 9, kMargen, y - 66,
             QStringLiteral("Precios válidos hasta el ") + fechaCorta(*p.validoHasta)
                     + QStringLiteral(". Pasada esa fecha pueden cambiar."));
    HPDF_Page_EndText(page);
    // The document is written to libharu's own memory stream, then copied into bytes, which must
    // happen before HPDF_Free releases that stream with the document.
    HPDF_SaveToStream(pdf);
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(pdf)), Qt::Uninitialized);
    HPDF_UINT32 n = HPDF_UINT32(bytes.size());
    HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &n);
    HPDF_Free(pdf);
    return bytes;
}

void doscientasLineasDesnudo(benchmark::State &state)
{
    const PresupuestoModel p = presupuesto(200);
    // One call copies both font files, so the copying stays out of the timed loop.
    fuente(false);
    for (auto _ : state) {
        const QByteArray pdf = presupuestoDesnudo(p);
        benchmark::DoNotOptimize(pdf.data());
    }
}

BENCHMARK(unaLinea)->UseRealTime()->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(doscientasLineas)->UseRealTime()->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(doscientasLineasDesnudo)->UseRealTime()->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    RatioReporter reporter;
    if (!correrIntercaladas(argc, argv, reporter))
        return 1;
    // The names given to printRatio must match those of the registered functions. Both ratios
    // share the doscientasLineas measurement.
    reporter.printRatio("200-line quote against a bare libharu quote of the same content and fonts", "doscientasLineas",
                        "doscientasLineasDesnudo", 1.5, "ms");
    reporter.printRatio("200-line quote against a one-line quote", "doscientasLineas", "unaLinea", 2.0, "ms");
    benchmark::Shutdown();
    return 0;
}
