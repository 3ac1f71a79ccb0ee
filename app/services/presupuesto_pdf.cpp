#include "services/presupuesto_pdf.h"

#include "core/documents/documento_pdf.h"
#include "core/formato.h"
#include "core/network/imagenes_remotas.h"
#include "core/nombres_de_archivo.h"
#include "core/segundo_plano.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtMath>

#include <algorithm>
#include <memory>

// The document's pieces, in a namespace of their own: their short names (margins, colours) stay
// apart from other documents' when the library's files are compiled together.
namespace presupuestodoc {

using namespace documento;

constexpr float kMargen = 36;
constexpr float kLogoAncho = 110;
constexpr float kLogoAlto = 56;
// The logo's pixels per inch in the document: print quality, and no more.
constexpr float kLogoDpi = 300;
constexpr float kEntreColumnas = 12; // after the logo, and between the business and the title
constexpr float kCeldaX = 6;
constexpr float kCeldaY = 7;
constexpr float kCantidad = 48;

constexpr Rgb kSecundario = Rgb::de(0x5B, 0x63, 0x86);
constexpr Rgb kLineas = Rgb::de(0xDD, 0xE0, 0xEC);
constexpr Rgb kRelleno = Rgb::de(0xF3, 0xF4, 0xF8);

Estilo secundario(float tam)
{
    return {tam, false, kSecundario};
}

// The title column at the right: "PRESUPUESTO", the number, the date and the validity; its width is
// its widest line.
Celda columnaTitulo(Documento &doc, const PresupuestoModel &p)
{
    QList<std::pair<QString, Estilo>> lineas {{QStringLiteral("PRESUPUESTO"), {18, true}},
                                              {QStringLiteral("N° %1").arg(p.numero, 6, 10, QLatin1Char('0')), {12}}};
    if (p.fechaDeCreacion)
        lineas.append({QStringLiteral("Fecha: ") + fechaCorta(p.fechaDeCreacion->toLocalTime()), secundario(10)});
    if (p.validoHasta)
        lineas.append({QStringLiteral("Válido hasta: ") + fechaCorta(*p.validoHasta), secundario(10)});
    float ancho = 0;
    QList<BloqueP> bloques;
    for (const auto &[texto, estilo] : lineas) {
        ancho = std::max(ancho, doc.ancho(textoImprimible(texto), estilo));
        bloques.append(documento::texto(texto, estilo, Alineacion::Derecha));
    }
    return fija(columna(bloques), ancho + 1);
}

// The business: its name in bold, then CUIT, address and the contact line, those it has.
BloqueP columnaComercio(const PresupuestoModel &p)
{
    const ComercioPresupuesto c = p.comercio.value_or(ComercioPresupuesto {});
    QList<BloqueP> bloques {texto(c.nombreDelComercio, {16, true})};
    QStringList contacto;
    if (c.telefonoDeContacto && !c.telefonoDeContacto->isEmpty())
        contacto.append(*c.telefonoDeContacto);
    if (c.emailDeContacto && !c.emailDeContacto->isEmpty())
        contacto.append(*c.emailDeContacto);
    const QString datos[] = {c.cuit ? QStringLiteral("CUIT ") + *c.cuit : QString(), c.direccion.value_or(QString()),
                             contacto.join(QStringLiteral(" · "))};
    for (const QString &dato : datos) {
        if (!dato.isEmpty())
            bloques.append(texto(dato, secundario(9)));
    }
    return columna(bloques);
}

// Every page's header: the logo (when it is an image), the business, the title column, and the rule.
BloqueP cabecera(Documento &doc, const PresupuestoModel &p, const std::optional<QByteArray> &logo)
{
    QList<Celda> celdas;
    if (BloqueP imagenLogo = logo ? imagen(*logo, kLogoAncho, kLogoAlto) : nullptr)
        celdas.append(fija(imagenLogo, kLogoAncho));
    celdas.append(flexible(columnaComercio(p)));
    celdas.append(columnaTitulo(doc, p));
    return columna({fila(celdas, kEntreColumnas), espacio(8), divisor(kLineas, 1.5f, (16 - 1.5f) / 2)});
}

// Every page's foot: the notice, and the page's number when there is more than one.
BloqueP pie(int pagina, int paginas)
{
    BloqueP numero = paginas > 1 ? texto(QStringLiteral("Página %1 de %2").arg(pagina).arg(paginas), secundario(8),
                                         Alineacion::Derecha)
                                 : nullptr;
    return columna({espacio(8), fila({flexible(texto(QStringLiteral("Documento no válido como factura."), secundario(8))),
                                      flexible(numero)},
                                     0, Vertical::Centro)});
}

// One table cell: its text 6 in from the edges and 7 below the row's top.
Celda celda(const QString &contenido, float peso, bool derecha = false, bool titulo = false)
{
    const Estilo estilo = titulo ? Estilo {9, true, kSecundario} : Estilo {11};
    BloqueP b = caja(texto(contenido, estilo, derecha ? Alineacion::Derecha : Alineacion::Izquierda),
                     Marco {.relleno = kCeldaX, .rellenoVertical = kCeldaY});
    return peso > 0 ? flexible(b, peso) : fija(b, kCantidad);
}

// A table row (the title row on the light fill) and the line under it.
BloqueP filaTabla(const QStringList &textos, bool titulo)
{
    const BloqueP celdas = fila({celda(textos[0], 0, true, titulo), celda(textos[1], 4, false, titulo),
                                 celda(textos[2], 1.4f, true, titulo), celda(textos[3], 1.5f, true, titulo)});
    return columna({titulo ? caja(celdas, Marco {.conFondo = true, .fondo = kRelleno}) : celdas, divisor(kLineas, 1, 0)});
}

// One totals row at the right: the label right-aligned in 120, the value right-aligned in 110.
BloqueP filaTotal(const QString &etiqueta, const QString &valor, bool grande = false)
{
    const Estilo e = secundario(grande ? 13 : 11);
    const Estilo v {grande ? 18.0f : 11.0f, grande};
    return columna({espacio(4), fila({flexible(nullptr), fija(texto(etiqueta, e, Alineacion::Derecha), 120),
                                      fija(texto(valor, v, Alineacion::Derecha), 110)},
                                     0, Vertical::Centro)});
}

// Wrapped text across the body, one piece per line (each line may start a new page); `antes` goes
// with the first line.
void parrafo(Documento &doc, QList<Pieza> &cuerpo, const QString &contenido, const Estilo &estilo, BloqueP antes)
{
    const float ancho = TamanoPagina {}.ancho - 2 * kMargen;
    bool primera = true;
    for (const QString &linea : doc.lineas(textoImprimible(contenido), estilo, ancho)) {
        BloqueP b = texto(linea, estilo);
        cuerpo.append({primera && antes ? columna({antes, b}) : b});
        primera = false;
    }
}

BloqueP cajaCliente(const PresupuestoModel &p)
{
    QList<BloqueP> lineas {texto(QStringLiteral("Cliente"), secundario(9)), texto(*p.clienteNombre, {12, true})};
    if (p.clienteDniCuit)
        lineas.append(texto(QStringLiteral("DNI/CUIT ") + *p.clienteDniCuit, {10}));
    if (p.clienteDireccion)
        lineas.append(texto(*p.clienteDireccion, {10}));
    if (p.clienteTelefono)
        lineas.append(texto(QStringLiteral("Tel. ") + *p.clienteTelefono, {10}));
    return caja(columna(lineas), Marco {.relleno = 10, .conFondo = true, .fondo = kRelleno, .radio = 6});
}

QList<Pieza> cuerpo(Documento &doc, const PresupuestoModel &p)
{
    QList<Pieza> piezas;
    if (p.clienteNombre) {
        piezas.append({cajaCliente(p)});
        piezas.append({espacio(14)});
    }
    // The title row once, above the first line only.
    piezas.append({filaTabla({QStringLiteral("CANT."), QStringLiteral("DESCRIPCIÓN"), QStringLiteral("PRECIO UNIT."),
                              QStringLiteral("SUBTOTAL")},
                             true)});
    for (const PresupuestoItemModel &item : p.items.value_or(QList<PresupuestoItemModel> {})) {
        piezas.append({filaTabla({QString::number(item.cantidad), item.articuloDescripcion, pesosDeCentavos(item.precioUnitario),
                                  pesosDeCentavos(item.subtotal)},
                                 false)});
    }
    piezas.append({espacio(8)});

    const qint64 descuento = p.descuento.value_or(0);
    if (descuento > 0) {
        piezas.append({filaTotal(QStringLiteral("Subtotal"), pesosDeCentavos(p.subtotal.value_or(p.total)))});
        piezas.append({filaTotal(QStringLiteral("Descuento"), QStringLiteral("- ") + pesosDeCentavos(descuento))});
    }
    piezas.append({filaTotal(QStringLiteral("TOTAL"), pesosDeCentavos(p.total), true)});

    if (p.observaciones && !p.observaciones->trimmed().isEmpty()) {
        const BloqueP titulo = columna({espacio(20), texto(QStringLiteral("Observaciones"), {12, true}), espacio(4)});
        parrafo(doc, piezas, *p.observaciones, {10}, titulo);
    }
    if (p.validoHasta) {
        parrafo(doc, piezas,
                QStringLiteral("Precios válidos hasta el ") + fechaCorta(*p.validoHasta)
                        + QStringLiteral(". Pasada esa fecha pueden cambiar."),
                secundario(9), espacio(14));
    }
    return piezas;
}

} // namespace presupuestodoc

QByteArray presupuestoPdf(const PresupuestoModel &presupuesto, const std::optional<QByteArray> &logo)
{
    namespace p = presupuestodoc;
    documento::Documento doc;
    return doc.paginas(documento::TamanoPagina {.margen = p::kMargen}, p::cabecera(doc, presupuesto, logo),
                       documento::Documento::Pie(&p::pie), p::cuerpo(doc, presupuesto));
}

QString nombreArchivoPresupuesto(const PresupuestoModel &p)
{
    QString nombre = QStringLiteral("Presupuesto ") + QString::number(p.numero);
    if (p.clienteNombre)
        nombre += QStringLiteral(" - ") + *p.clienteNombre;
    return nombreDeArchivoSeguro(nombre, QStringLiteral("pdf"), QStringLiteral("presupuesto"));
}

std::optional<QByteArray> logoParaDocumento(const QByteArray &bytes)
{
    QBuffer entrada;
    entrada.setData(bytes);
    entrada.open(QIODevice::ReadOnly);
    QImageReader lector(&entrada);
    const QSize original = lector.size();
    if (!original.isValid() || original.isEmpty())
        return std::nullopt;
    using presupuestodoc::kLogoAlto, presupuestodoc::kLogoAncho, presupuestodoc::kLogoDpi;
    const QSize maximo(qCeil(kLogoAncho * kLogoDpi / 72), qCeil(kLogoAlto * kLogoDpi / 72));
    if (original.width() <= maximo.width() && original.height() <= maximo.height())
        return lector.canRead() ? std::optional(bytes) : std::nullopt;
    // Read straight at the size drawn where the format allows (a JPEG does): the whole picture is
    // never held.
    lector.setScaledSize(original.scaled(maximo, Qt::KeepAspectRatio));
    const QImage imagen = lector.read();
    if (imagen.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer salida(&png);
    salida.open(QIODevice::WriteOnly);
    if (!imagen.save(&salida, "PNG"))
        return std::nullopt;
    return png;
}

QCoro::Task<std::optional<QByteArray>> logoDelComercio(std::optional<QString> url)
{
    constexpr qint64 kMaximo = 4 * 1024 * 1024;
    if (!url)
        co_return std::nullopt;
    QCoro::Task<std::optional<QByteArray>> descarga = bajarImagen(*url, kMaximo);
    const std::optional<QByteArray> cuerpo = co_await std::move(descarga);
    if (!cuerpo)
        co_return std::nullopt;
    // Decoded and scaled off the window's thread: a few megabytes of PNG can be a picture of
    // thousands of pixels a side.
    QCoro::Task<std::optional<QByteArray>> ajuste = enSegundoPlano([bytes = *cuerpo]() { return logoParaDocumento(bytes); });
    co_return co_await std::move(ajuste);
}

QCoro::Task<QByteArray> documentoPresupuesto(PresupuestoModel presupuesto, std::optional<QByteArray> logo)
{
    QCoro::Task<QByteArray> documento
            = enSegundoPlano([p = std::move(presupuesto), logo = std::move(logo)]() { return presupuestoPdf(p, logo); });
    co_return co_await std::move(documento);
}
