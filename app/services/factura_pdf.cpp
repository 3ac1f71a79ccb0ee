/*
 * Lays out a sale's electronic invoice and renders it to PDF bytes. The rates are checked first;
 * then small builders each return one block (issuer, letter, receiver, lines, totals, footer), and
 * armar() arranges them either as one ticket column or as an A4 header, footer and list of body
 * pieces. Both layouts share the builders, which adapt through a font scale and a flag for the
 * letter "A". Amounts are integer centavos until they are formatted as text. The drawing object
 * only refers to the models it was given, so it is used and dropped within a single call.
 */
#include "services/factura_pdf.h"

#include "core/documents/documento_pdf.h"
#include "core/formato.h"
#include "core/nombres_de_archivo.h"
#include "core/segundo_plano.h"
#include "models/articulo_model.h"

#include <QLocale>

#include <cmath>

namespace {

const documento::Rgb kGris = documento::Rgb::de(91, 99, 134);
const documento::Rgb kAmbarClaro = documento::Rgb::de(255, 233, 199);
const documento::Rgb kFondoCabecera = documento::Rgb::de(243, 244, 248);

// 80 mm in points: 80 / 25.4 * 72 = 226.77. With a margin of 8 on each side, 210.77 points are
// left for the content.
constexpr float kAnchoTicket = 226.77f; // 80 mm
constexpr float kMargenTicket = 8;

// Amounts travel as whole centavos and become pesos only here: 123456 is formatted as 1234.56.
QString dineroDe(qint64 centavos) { return pesos(double(centavos) / 100.0); }

// The amount net of IVA at `alicuota` percent (one of alicuotasIva()), halves away from zero.
qint64 sinIva(qint64 centavos, double alicuota) { return std::llround(double(centavos) / (alicuota / 100.0 + 1.0)); }

// "21", "27", "10,5", "2,5".
QString alicuotaTexto(double alicuota)
{
    // This also prints the rejected rates in error messages, so it must cope with any double. The
    // finite and 1e15 tests come before the cast because converting an infinity, a NaN or an
    // out-of-range value to qint64 is undefined.
    if (std::isfinite(alicuota) && alicuota == std::floor(alicuota) && std::abs(alicuota) < 1e15)
        return QString::number(qint64(alicuota));
    // The shortest form that reads back as the same double: 10.5 becomes "10.5" and then "10,5",
    // without trailing zeros.
    return QString::number(alicuota, 'g', QLocale::FloatingPointShortest).replace(u'.', u',');
}

QString documentoReceptor(const ComprobanteArcaModel &c)
{
    // Only these two document types print their number; any other type falls through to the
    // generic text, and the number is left out.
    if (c.docTipo == 80)
        return QStringLiteral("CUIT ") + c.docNro;
    if (c.docTipo == 96)
        return QStringLiteral("DNI ") + c.docNro;
    return QStringLiteral("Consumidor final");
}

QString condicionReceptor(qint64 codigo)
{
    switch (codigo) {
    case 1:
        return QStringLiteral("IVA Responsable Inscripto");
    case 4:
        return QStringLiteral("IVA Sujeto Exento");
    case 6:
        return QStringLiteral("Responsable Monotributo");
    // Any code without a case of its own is printed as a final consumer, so a new condition needs
    // its case added above.
    default:
        return QStringLiteral("Consumidor Final");
    }
}

QString condicionEmisor(const std::optional<QString> &condicion)
{
    // An empty optional compares unequal to every text, so a missing condition ends at the empty
    // string below, just like an unknown one.
    if (condicion == QLatin1String("monotributista"))
        return QStringLiteral("Responsable Monotributo");
    if (condicion == QLatin1String("responsable_inscripto"))
        return QStringLiteral("IVA Responsable Inscripto");
    if (condicion == QLatin1String("exento"))
        return QStringLiteral("IVA Sujeto Exento");
    return QString();
}

// An ISO 8601 date or date-time as its calendar date; none when it does not parse.
std::optional<QDate> fechaIsoDe(const QString &texto)
{
    // The first ten characters are tried first, so "2024-03-05T23:30:00Z" gives 5 March as
    // written, with no shift to the local time zone. The full date-time parse is only for texts
    // whose date part does not stand alone in those ten characters.
    const QString t = texto.trimmed();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid()) {
        const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (dt.isValid())
            d = dt.date();
    }
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Optional texts that may be missing or empty are dereferenced below only after this test.
bool presente(const std::optional<QString> &v) { return v && !v->isEmpty(); }

// Builds one document from one voucher, its issuer and its sale. It keeps references, not copies,
// so the three models must outlive it. The letter decides whether amounts are shown net of IVA,
// and the ticket flag decides the layout and the scale.
class Factura
{
public:
    Factura(const ComprobanteArcaModel &c, const ArcaEstado &e, const VentaModel &v, bool ticket)
        : c_(c), e_(e), v_(v), ticket_(ticket), s_(ticket ? 0.82f : 1.0f), esA_(c.letra == QLatin1String("A"))
    {
    }

    QByteArray armar()
    {
        // Has to run before any block is built: a rate of -100 would make the divisor in sinIva()
        // zero. It also means a refused document fails before any layout work.
        comprobarAlicuotas();
        documento::Documento doc;
        if (ticket_) {
            // The blocks follow the reading order of the roll. banner() returns null for a voucher
            // that is not a test, so the column receives a null entry in its place.
            const documento::BloqueP contenido = documento::columna({
                    banner(),
                    emisor(documento::Alineacion::Izquierda),
                    documento::espacio(4),
                    documento::fila({documento::fija(letra(), 46 * s_),
                                     documento::fija(documento::espacio(0), 8),
                                     documento::flexible(comprobante(documento::Alineacion::Izquierda))},
                                    0, documento::Vertical::Centro),
                    documento::divisor(kGris),
                    receptor(),
                    documento::divisor(kGris),
                    itemsTicket(),
                    documento::divisor(kGris),
                    totales(),
                    documento::espacio(8),
                    pie(),
            });
            return doc.paginaUnica(kAnchoTicket, kMargenTicket, contenido);
        }
        // The letter box sits between the issuer on the left and the voucher data, right-aligned,
        // on the other side. These blocks are passed apart from the body because they repeat on
        // every page.
        const documento::BloqueP cabecera = documento::columna({
                banner(),
                documento::fila({documento::flexible(emisor(documento::Alineacion::Izquierda)),
                                 documento::fija(letra(), 46 * s_),
                                 documento::flexible(comprobante(documento::Alineacion::Derecha))},
                                12, documento::Vertical::Arriba),
                documento::divisor(kGris, 0.5f, 6),
        });
        const documento::BloqueP piePagina = documento::columna({documento::divisor(kGris, 0.5f, 6), pie()});
        // Each piece pairs a block with the table heading it belongs to, or null when it is
        // outside the table. The heading is added once as a piece of its own, and every line then
        // carries it as its second member.
        QList<documento::Pieza> cuerpo;
        cuerpo.append({receptor(), nullptr});
        cuerpo.append({documento::espacio(12), nullptr});
        // The column titles must follow the same condition as unitario(): on an "A" invoice the
        // amounts below them are net, and the titles say so.
        const documento::BloqueP encabezado
                = filaTabla(true, QStringLiteral("CANT."), QStringLiteral("DESCRIPCIÓN"),
                            esA_ ? QStringLiteral("P. UNIT. S/IVA") : QStringLiteral("P. UNIT."),
                            esA_ ? QStringLiteral("SUBTOTAL S/IVA") : QStringLiteral("SUBTOTAL"));
        cuerpo.append({encabezado, nullptr});
        // The unit price and the subtotal are netted and rounded separately, so they need not
        // multiply out. Three units at 1000 centavos and 21 % give a net unit of 826 and a net
        // subtotal of 2479, while 3 * 826 is 2478.
        for (const VentaItemModel &i : lineas())
            cuerpo.append({filaTabla(false, QString::number(i.cantidad), i.descripcion, dineroDe(unitario(i.precioUnitario, i)),
                                     dineroDe(unitario(i.subtotal, i))),
                           encabezado});
        cuerpo.append({documento::espacio(12), nullptr});
        // The empty flexible cell takes up the free width and pushes the 260-point totals to the
        // right edge.
        cuerpo.append({documento::fila(
                               {documento::flexible(documento::espacio(0)), documento::fija(totales(), 260)}),
                       nullptr});
        return doc.paginas(documento::TamanoPagina {}, cabecera, piePagina, cuerpo);
    }

private:
    // The rates an "A" invoice works its net prices out with, and those of the IVA detail it prints,
    // must be Argentina's: any other (a negative one would divide by zero) refuses the document.
    void comprobarAlicuotas() const
    {
        static const QString vigentes = QStringLiteral("las vigentes son 0; 2,5; 5; 10,5; 21 y 27 %");
        // Line rates are divided by only on an "A" invoice, so on other letters an odd one does
        // not stop the document. The rates of the IVA detail are checked whatever the letter.
        if (esA_) {
            for (const VentaItemModel &i : lineas()) {
                // The description is cut to 80 characters to keep the message short.
                if (!esAlicuotaIva(i.alicuotaIva))
                    throw AppError(QStringLiteral("La línea «%1» tiene una alícuota de IVA que no existe (%2 %): %3.")
                                           .arg(i.descripcion.left(80), alicuotaTexto(i.alicuotaIva), vigentes));
            }
        }
        for (const IvaDetalle &iva : c_.ivaDetalle) {
            if (!esAlicuotaIva(iva.alicuota))
                throw AppError(QStringLiteral("El comprobante trae una alícuota de IVA que no existe (%1 %): %2.")
                                       .arg(alicuotaTexto(iva.alicuota), vigentes));
        }
    }

    // Sizes are given in A4 points and scaled here, so a 10-point text is 8.2 points on the
    // ticket. Texts should take their style from this method to shrink along with the rest.
    documento::Estilo estilo(float tam = 10, bool fuerte = false,
                             documento::Rgb color = documento::kNegro) const
    {
        return documento::Estilo {tam * s_, fuerte, color};
    }

    // A sale without items gives an empty list, so the loops over it simply print nothing.
    QList<VentaItemModel> lineas() const { return v_.items.value_or(QList<VentaItemModel>()); }

    // A line amount: as sold, or net of IVA on an "A" invoice's table (never on the ticket).
    qint64 unitario(qint64 centavos, const VentaItemModel &i) const
    {
        return esA_ && !ticket_ ? sinIva(centavos, i.alicuotaIva) : centavos;
    }

    // Null unless the voucher is a test one. The trailing space belongs to the block, so a real
    // voucher leaves no gap at the top.
    documento::BloqueP banner() const
    {
        if (!c_.esPrueba())
            return nullptr;
        documento::Marco m;
        m.relleno = 4;
        m.conFondo = true;
        m.fondo = kAmbarClaro;
        return documento::columna(
                {documento::caja(
                         documento::texto(
                                 QStringLiteral("COMPROBANTE DE PRUEBA (homologación) - SIN VALIDEZ FISCAL"),
                                 estilo(9, true), documento::Alineacion::Centro),
                         m),
                 documento::espacio(6)});
    }

    documento::BloqueP emisor(documento::Alineacion a) const
    {
        // A missing address leaves out its line, whereas a missing name or an unknown tax
        // condition is laid out as an empty text.
        return documento::columna({
                documento::texto(e_.razonSocial.value_or(QString()), estilo(13, true), a),
                presente(e_.domicilio) ? documento::texto(*e_.domicilio, estilo(9), a) : nullptr,
                documento::texto(condicionEmisor(e_.condicionIva), estilo(9), a),
        });
    }

    documento::BloqueP comprobante(documento::Alineacion a) const
    {
        // The start date arrives as text and is parsed here. Whether its line appears depends on
        // the text being present, not on the parse succeeding.
        std::optional<QDate> inicio;
        if (presente(e_.inicioActividades))
            inicio = fechaIsoDe(*e_.inicioActividades);
        return documento::columna({
                documento::texto(c_.nombreTipo.toUpper(), estilo(13, true), a),
                documento::texto(
                        QStringLiteral("N° ")
                                + (presente(c_.numeroCompleto) ? *c_.numeroCompleto : QStringLiteral("-")),
                        estilo(11, true), a),
                documento::texto(QStringLiteral("Fecha: ") + fechaFactura(c_.fecha), estilo(9), a),
                documento::texto(QStringLiteral("CUIT: ") + e_.cuit.value_or(QString()), estilo(9), a),
                presente(e_.ingresosBrutos) ? documento::texto(
                        QStringLiteral("Ingresos Brutos: ") + *e_.ingresosBrutos, estilo(9), a)
                                            : nullptr,
                presente(e_.inicioActividades) ? documento::texto(
                        QStringLiteral("Inicio de actividades: ") + fechaFactura(inicio), estilo(9), a)
                                               : nullptr,
        });
    }

    // The code is padded with zeros to three digits: type 6 prints as "COD. 006".
    documento::BloqueP letra() const
    {
        documento::Marco m;
        m.relleno = 0;
        m.rellenoVertical = 4;
        m.borde = 1.2f;
        return documento::caja(
                documento::columna(
                        {documento::texto(c_.letra, estilo(24, true), documento::Alineacion::Centro),
                         documento::texto(QStringLiteral("COD. %1").arg(c_.tipo, 3, 10, QLatin1Char('0')),
                                          estilo(7), documento::Alineacion::Centro)}),
                m);
    }

    documento::BloqueP receptor() const
    {
        QStringList partes;
        // For type 99 documentoReceptor() would return its generic text and repeat the tax
        // condition that follows, so only the condition is printed. Otherwise both are joined, as
        // in "CUIT ... · IVA Responsable Inscripto".
        if (c_.docTipo != 99)
            partes << documentoReceptor(c_);
        partes << condicionReceptor(c_.condicionIvaReceptor);
        documento::Marco m;
        m.relleno = 6;
        m.borde = 0.5f;
        m.colorBorde = kGris;
        return documento::caja(
                documento::columna({documento::texto(v_.cliente.value_or(QStringLiteral("Consumidor final")),
                                                     estilo(10, true)),
                                    documento::texto(partes.join(QStringLiteral(" · ")), estilo(9))}),
                m);
    }

    // Two rows per item: the description, then quantity by unit price with the subtotal at the
    // right. Amounts are printed as sold even on an "A" ticket, where the net and the IVA appear
    // only in the totals.
    documento::BloqueP itemsTicket() const
    {
        QList<documento::BloqueP> filas;
        for (const VentaItemModel &i : lineas()) {
            filas << documento::columna(
                    {documento::texto(i.descripcion, estilo(10)),
                     documento::fila({documento::flexible(documento::texto(
                                              QString::number(i.cantidad) + QStringLiteral(" x ")
                                                      + dineroDe(i.precioUnitario),
                                              estilo(9, false, kGris))),
                                      documento::flexible(documento::texto(dineroDe(i.subtotal), estilo(10),
                                                                           documento::Alineacion::Derecha))},
                                     4)});
        }
        return documento::columna(filas, 3);
    }

    // Draws both the headings and the lines, so their columns share the same widths and stay
    // aligned: 40 points for the quantity, and the rest divided 4 : 1.4 : 1.4. Only the heading
    // gets the background fill.
    documento::BloqueP filaTabla(bool cabecera, const QString &cant, const QString &desc, const QString &unit,
                                 const QString &sub) const
    {
        const documento::Estilo e = cabecera ? estilo(8, true, kGris) : estilo(10);
        documento::Marco m;
        m.relleno = 4;
        m.rellenoVertical = cabecera ? 4 : 3;
        m.conFondo = cabecera;
        m.fondo = kFondoCabecera;
        return documento::caja(
                documento::fila(
                        {documento::fija(documento::texto(cant, e, documento::Alineacion::Derecha), 40),
                         documento::flexible(documento::texto(desc, e), 4),
                         documento::flexible(documento::texto(unit, e, documento::Alineacion::Derecha), 1.4f),
                         documento::flexible(documento::texto(sub, e, documento::Alineacion::Derecha), 1.4f)},
                        8),
                m);
    }

    // The amount is printed with the sign it comes with, so deductions must be passed in as
    // negative.
    documento::BloqueP filaTotal(const QString &etiqueta, qint64 centavos, bool grande = false) const
    {
        const documento::Estilo e = grande ? estilo(13, true) : estilo(10);
        return documento::fila({documento::flexible(documento::texto(etiqueta, e)),
                                documento::flexible(documento::texto(dineroDe(centavos), e,
                                                                     documento::Alineacion::Derecha))},
                               4);
    }

    // The totals are the voucher's own figures. Only the discount row of an "A" invoice is derived
    // from the lines, and the other letters take theirs from the sale.
    documento::BloqueP totales() const
    {
        QList<documento::BloqueP> filas;
        if (esA_) {
            qint64 n = 0;
            // Adds up the nets rounded line by line, the same figures the A4 table prints, so the
            // discount row links that table to the voucher's net amount.
            for (const VentaItemModel &i : lineas())
                n += sinIva(i.subtotal, i.alicuotaIva);
            // What the lines add up to beyond the voucher's net is shown as a negative discount.
            // Lines of 12100 and 6050 at 21 % net 10000 + 5000 = 15000; against a net amount of
            // 13500 the row shows -1500 centavos.
            if (n > c_.importeNeto)
                filas << filaTotal(QStringLiteral("Bonificación"), c_.importeNeto - n);
            filas << filaTotal(QStringLiteral("Importe neto gravado"), c_.importeNeto);
            for (const IvaDetalle &iva : c_.ivaDetalle)
                filas << filaTotal(QStringLiteral("IVA ") + alicuotaTexto(iva.alicuota) + u'%', iva.importe);
        } else if (v_.descuento.value_or(0) > 0) {
            // The condition above holds only when a value is present, which is what makes the
            // dereference valid.
            filas << filaTotal(QStringLiteral("Descuento"), -*v_.descuento);
        }
        filas << filaTotal(QStringLiteral("TOTAL"), c_.importeTotal, true);
        // Letters other than "A" and "C" carry the IVA inside their prices, so the contained
        // amount is stated below the total. An "A" invoice has already listed it rate by rate.
        if (!esA_ && c_.letra != QLatin1String("C")) {
            filas << documento::texto(
                    QStringLiteral(
                            "Régimen de Transparencia Fiscal al Consumidor (Ley 27.743) - IVA contenido: ")
                            + dineroDe(c_.importeIva),
                    estilo(8, false, kGris), documento::Alineacion::Derecha);
        }
        return documento::columna(filas, 2);
    }

    documento::BloqueP pie() const
    {
        const documento::BloqueP textos = documento::columna({
                documento::texto(QStringLiteral("Comprobante autorizado por ARCA"), estilo(9, true)),
                documento::texto(QStringLiteral("CAE: ") + c_.cae.value_or(QString()), estilo(10, true)),
                documento::texto(QStringLiteral("Vencimiento del CAE: ") + fechaFactura(c_.caeVence),
                                 estilo(9)),
        });
        // Without a QR text the footer keeps just the authorisation lines, and they take the full
        // width.
        if (!presente(c_.qrUrl))
            return documento::fila({documento::flexible(textos)}, 0, documento::Vertical::Centro);
        // The code and its cell use the same scaled side, 80 points on A4 and 65.6 on the ticket,
        // and have to change together.
        return documento::fila(
                {documento::fija(documento::qr(*c_.qrUrl, 80 * s_), 80 * s_), documento::flexible(textos)},
                10, documento::Vertical::Centro);
    }

    // References to the caller's objects: valid here because facturaPdfBytes() creates the object
    // and calls armar() in one expression.
    const ComprobanteArcaModel &c_;
    const ArcaEstado &e_;
    const VentaModel &v_;
    bool ticket_;
    float s_;
    bool esA_;
};

} // namespace

QByteArray facturaPdfBytes(const ComprobanteArcaModel &comprobante, const ArcaEstado &emisor, const VentaModel &venta,
                           bool ticket)
{
    return Factura(comprobante, emisor, venta, ticket).armar();
}

QCoro::Task<QByteArray> facturaPdf(ComprobanteArcaModel comprobante, ArcaEstado emisor, VentaModel venta, bool ticket)
{
    // The models are moved into the closure, so the worker thread reads data it owns and shares
    // nothing with the caller, who may change or drop the originals meanwhile. The references
    // facturaPdfBytes() takes point at those captures.
    QCoro::Task<QByteArray> documento = enSegundoPlano([comprobante = std::move(comprobante), emisor = std::move(emisor),
                                                        venta = std::move(venta), ticket]() {
        return facturaPdfBytes(comprobante, emisor, venta, ticket);
    });
    co_return co_await std::move(documento);
}

QString archivoFactura(const ComprobanteArcaModel &comprobante)
{
    return nombreDeArchivoSeguro(comprobante.nombreTipo + u' ' + comprobante.numeroCompleto.value_or(QString()),
                                 QStringLiteral("pdf"), QStringLiteral("factura"));
}

// An invalid date is treated like a missing one, so callers can append the result to a label
// without testing it first.
QString fechaFactura(const std::optional<QDate> &fecha) { return fecha && fecha->isValid() ? fechaCorta(*fecha) : QString(); }
