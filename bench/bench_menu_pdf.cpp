// The printed weekly menu: menuSemanalPdf over a full week (five meals a day, dishes that wrap)
// beside a bare libharu document drawing the same texts on the same grid (title, subtitle, the
// meals' header row on its coloured ground, white and centred, the day column and every dish,
// wrapped by libharu itself with HPDF_Page_TextRect), and saving it to memory. Target: the menu
// within 1.5 times the bare document.
//
//   bench_menu_pdf

#include "services/menu_semanal_pdf.h"

#include <QLocale>

#include <benchmark/benchmark.h>
#include <hpdf.h>

#include "ratio_reporter.h"

namespace {

const QDate kLunes(2026, 12, 14);

const QStringList &platos()
{
    static const QStringList p {
            QStringLiteral("Café con leche, tostadas con queso blanco y mermelada"),
            QStringLiteral("Milanesa de pollo al horno con puré de calabaza. Postre: gelatina de frutilla"),
            QStringLiteral("Té con leche y budín de limón casero"),
            QStringLiteral("Sopa de verduras y tortilla de papa"),
            QStringLiteral("Yogur con banana"),
    };
    return p;
}

MenuSemanalDoc semana()
{
    MenuSemanalDoc doc;
    doc.comercio = QStringLiteral("Residencia Los Aromos");
    doc.lunes = kLunes;
    doc.dieta = QStringLiteral("Hiposódica");
    for (int d = 0; d < 7; ++d) {
        for (int c = 0; c < comidasMenu().size(); ++c) {
            doc.menus << MenuModel {kLunes.addDays(d).toString(Qt::ISODate), comidasMenu()[c].valor, doc.dieta,
                                    platos()[c]};
        }
    }
    return doc;
}

void BM_MenuSemanal(benchmark::State &state)
{
    const MenuSemanalDoc doc = semana();
    for (auto _ : state) {
        const QByteArray pdf = menuSemanalPdf(doc);
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_MenuSemanal)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The same page with libharu alone: cells at fixed places, libharu's wrapping, no text conversion
// beyond Latin-1.
void BM_HaruDesnudo(benchmark::State &state)
{
    const MenuSemanalDoc doc = semana();
    for (auto _ : state) {
        HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_LANDSCAPE);
        HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
        HPDF_Font negrita = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
        const float ancho = (841.89f - 48 - 70) / 5;
        // The header row's ground, then the grid: the header row over the seven days.
        HPDF_Page_SetRGBFill(page, 0x6B / 255.0f, 0x4E / 255.0f, 0x9B / 255.0f);
        HPDF_Page_Rectangle(page, 24, 500, 841.89f - 48, 20);
        HPDF_Page_Fill(page);
        HPDF_Page_SetLineWidth(page, 0.5f);
        for (int r = 0; r <= 8; ++r) {
            const float y = r == 0 ? 520 : 550 - 50.0f * float(r);
            HPDF_Page_MoveTo(page, 24, y);
            HPDF_Page_LineTo(page, 817.89f, y);
        }
        for (int c = 0; c <= 6; ++c) {
            const float x = c == 0 ? 24 : 94 + ancho * float(c - 1);
            HPDF_Page_MoveTo(page, x, 520);
            HPDF_Page_LineTo(page, x, 150);
        }
        HPDF_Page_Stroke(page);
        HPDF_Page_BeginText(page);
        // The meals of the header row, in bold, white and centred.
        HPDF_Page_SetRGBFill(page, 1, 1, 1);
        HPDF_Page_SetFontAndSize(page, negrita, 9);
        for (int c = 0; c < comidasMenu().size(); ++c) {
            const QByteArray etiqueta = comidasMenu()[c].etiqueta.toLatin1();
            HPDF_Page_TextOut(page, 94 + ancho * float(c) + (ancho - HPDF_Page_TextWidth(page, etiqueta.constData())) / 2,
                              506, etiqueta.constData());
        }
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        HPDF_Page_SetFontAndSize(page, negrita, 18);
        HPDF_Page_TextOut(page, 24, 560, doc.comercio->toLatin1().constData());
        HPDF_Page_SetFontAndSize(page, regular, 12);
        HPDF_Page_TextOut(page, 24, 540,
                          (QStringLiteral("Menú de la semana del ") + kLunes.toString(QStringLiteral("dd/MM/yyyy"))
                           + QStringLiteral(" al ") + kLunes.addDays(6).toString(QStringLiteral("dd/MM/yyyy"))
                           + QStringLiteral(" · Dieta ") + doc.dieta)
                                  .toLatin1()
                                  .constData());
        // The day column ("Lunes 14"), then libharu's own wrapping inside each cell.
        HPDF_Page_SetFontAndSize(page, regular, 9);
        for (int d = 0; d < 7; ++d) {
            const QDate dia = kLunes.addDays(d);
            HPDF_Page_TextOut(page, 29, 485 - 50.0f * float(d),
                              (nombreDia(dia.dayOfWeek()) + QLatin1Char(' ') + QString::number(dia.day()))
                                      .toLatin1()
                                      .constData());
        }
        for (int i = 0; i < doc.menus.size(); ++i) {
            const float x = 99 + ancho * float(i % 5);
            const float arriba = 495 - 50.0f * float(i / 5);
            HPDF_Page_TextRect(page, x, arriba, x + ancho - 10, arriba - 40,
                               doc.menus[i].descripcion.toLatin1().constData(), HPDF_TALIGN_LEFT, nullptr);
        }
        HPDF_Page_EndText(page);
        HPDF_SaveToStream(pdf);
        QByteArray bytes(qsizetype(HPDF_GetStreamSize(pdf)), Qt::Uninitialized);
        HPDF_UINT32 n = HPDF_UINT32(bytes.size());
        HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &n);
        benchmark::DoNotOptimize(bytes.data());
        HPDF_Free(pdf);
    }
}
BENCHMARK(BM_HaruDesnudo)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    RatioReporter informe;
    if (!correrIntercaladas(argc, argv, informe))
        return 1;
    informe.printRatio("weekly menu PDF against a bare libharu page of the same texts", "BM_MenuSemanal", "BM_HaruDesnudo",
                       1.5, "us");
    benchmark::Shutdown();
    return 0;
}
