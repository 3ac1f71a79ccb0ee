/*
 * Lays out a quote as a PDF, builds a file name for it and downloads the business's logo. The
 * layout runs twice through the same code: once on a measuring canvas, whose page count is kept,
 * and once on the canvas whose bytes are returned. A single vertical cursor drives the body: a
 * block reserves its height first, which may open a page and redraw header and footer, then draws
 * and moves the cursor down. Both passes must therefore measure alike, or the printed page count
 * would not match the pages.
 */
#include "screens/presupuestos/presupuesto_pdf.h"

#include "core/clock.h"
#include "core/documents/lienzo_pdf.h"
#include "core/formato.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <memory>

namespace {

using Peso = LienzoPdf::Peso;

constexpr float kMargen = 36;
// The width of the body between the side margins. The customer box, the table and the totals all
// take their right edge from it.
constexpr float kAncho = LienzoPdf::kAnchoA4 - 2 * kMargen;
constexpr float kLogoAncho = 110;
constexpr float kLogoAlto = 56;
constexpr float kLogoEspacio = 12;
constexpr float kEntreColumnas = 12;
constexpr float kCeldaX = 6;
constexpr float kCeldaY = 7;
constexpr float kCantidad = 48;

const QColor kSecundario(0x5B, 0x63, 0x86);
const QColor kLineasPdf(0xDD, 0xE0, 0xEC);
const QColor kRelleno(0xF3, 0xF4, 0xF8);
const QColor kNegro(Qt::black);

// A piece of text with its style. The braces used throughout fill it by position, so the order of
// the fields matters; a field left out keeps its default, such as black for the colour.
struct Texto
{
    QString texto;
    Peso peso = Peso::regular;
    float tamano = 12;
    QColor color = kNegro;
};

// The page flow: the header and footer of every page, and the body's cursor.
class Flujo
{
public:
    // The header is measured once, here, because its content is the same on every page. No page
    // exists yet: pagina() must be called before anything is drawn.
    Flujo(LienzoPdf &lienzo, const PresupuestoModel &p, const std::optional<QByteArray> &logo, int total)
        : l(lienzo), p_(p), logo_(logo), total_(total)
    {
        medirEncabezado();
    }

    // Public because the layout functions below draw straight on the canvas and move the cursor
    // themselves. The cursor is the top of the next block, and it grows downwards.
    LienzoPdf &l;
    float y = 0;

    void pagina()
    {
        l.nuevaPagina();
        encabezado();
        pie();
        // Set last, so that the body starts under the header whatever the drawing above did. A
        // caller that had worked out a position before the page changed must read the cursor
        // again.
        y = kMargen + altoEncabezado_;
    }
    // The lowest point a block may reach: the top of the footer less a gap of 8.
    float limite() const { return LienzoPdf::kAltoA4 - kMargen - altoPie() - 8; }
    // True while nothing has been placed on the page. The half unit absorbs float rounding.
    bool arriba() const { return y <= kMargen + altoEncabezado_ + 0.5f; }
    // Room for `alto` more on this page, else a new one.
    void asegurar(float alto)
    {
        // A block taller than a whole page would not fit on the next one either, so at the top of
        // a page no new one is opened; otherwise an empty page would be left behind.
        if (y + alto > limite() && !arriba())
            pagina();
    }
    float alto(const Texto &t) const { return l.altoLinea(t.peso, t.tamano); }
    void escribir(float x, float arriba, const Texto &t) { l.texto(x, arriba, t.texto, t.peso, t.tamano, t.color); }
    // Takes the right edge instead of the left one and steps back by the measured width of the
    // text.
    void derecha(float xFin, float arriba, const Texto &t)
    {
        l.texto(xFin - l.ancho(t.texto, t.peso, t.tamano), arriba, t.texto, t.peso, t.tamano, t.color);
    }

private:
    float altoPie() const { return l.altoLinea(Peso::regular, 8); }

    QList<Texto> columnaTitulo() const
    {
        // The number is padded with zeros to six digits, so 57 prints as "N° 000057"; a longer
        // number is printed whole. A missing date simply leaves its line out, which also makes the
        // column shorter.
        QList<Texto> t {{QStringLiteral("PRESUPUESTO"), Peso::negrita, 18},
                        {QStringLiteral("N° ") + QStringLiteral("%1").arg(p_.numero, 6, 10, QLatin1Char('0')),
                         Peso::regular, 12}};
        if (p_.fechaDeCreacion)
            t.append({QStringLiteral("Fecha: ") + fechaCorta(p_.fechaDeCreacion->toLocalTime()), Peso::regular, 10,
                      kSecundario});
        if (p_.validoHasta)
            t.append({QStringLiteral("Válido hasta: ") + fechaCorta(*p_.validoHasta), Peso::regular, 10,
                      kSecundario});
        return t;
    }

    QList<Texto> columnaComercio(float ancho) const
    {
        QList<Texto> t;
        const ComercioPresupuesto c = p_.comercio.value_or(ComercioPresupuesto {});
        for (const QString &linea : l.partir(c.nombreDelComercio, Peso::negrita, 16, ancho))
            t.append({linea, Peso::negrita, 16});
        QStringList datos;
        if (c.cuit)
            datos.append(QStringLiteral("CUIT ") + *c.cuit);
        if (c.direccion)
            datos.append(*c.direccion);
        QStringList contacto;
        if (c.telefonoDeContacto && !c.telefonoDeContacto->isEmpty())
            contacto.append(*c.telefonoDeContacto);
        if (c.emailDeContacto && !c.emailDeContacto->isEmpty())
            contacto.append(*c.emailDeContacto);
        // With neither a telephone nor an e-mail the join gives an empty string, which the loop
        // below skips, so no blank line appears in the column.
        datos.append(contacto.join(QStringLiteral(" · ")));
        for (const QString &dato : std::as_const(datos)) {
            if (dato.isEmpty())
                continue;
            for (const QString &linea : l.partir(dato, Peso::regular, 9, ancho))
                t.append({linea, Peso::regular, 9, kSecundario});
        }
        return t;
    }

    // The order matters: the title column is measured first, since its width and the logo's decide
    // how much is left for the business's details, and these must be wrapped before their height
    // is known.
    void medirEncabezado()
    {
        titulo_ = columnaTitulo();
        anchoTitulo_ = 0;
        float altoTitulo = 0;
        for (const Texto &t : std::as_const(titulo_)) {
            anchoTitulo_ = std::max(anchoTitulo_, l.ancho(t.texto, t.peso, t.tamano));
            altoTitulo += alto(t);
        }
        // Bytes that do not give an image size count as no logo, so no space is reserved: the
        // details then start at 36 instead of 36 + 110 + 12 = 158.
        hayLogo_ = logo_ && !LienzoPdf::tamanoImagen(*logo_, QSizeF(kLogoAncho, kLogoAlto)).isEmpty();
        xComercio_ = kMargen + (hayLogo_ ? kLogoAncho + kLogoEspacio : 0);
        // The floor of 40 keeps a usable wrapping width when the title column takes nearly all the
        // room.
        const float anchoComercio = std::max(40.0f, kMargen + kAncho - anchoTitulo_ - kEntreColumnas - xComercio_);
        comercio_ = columnaComercio(anchoComercio);
        float altoComercio = 0;
        for (const Texto &t : std::as_const(comercio_))
            altoComercio += alto(t);
        altoFila_ = std::max({altoTitulo, altoComercio, hayLogo_ ? kLogoAlto : 0.0f});
        // The rule is drawn 16 below the tallest column and 8 more separate it from the body. With
        // a tallest column of 60 the rule is at 36 + 60 + 16 = 112 and the body starts at 36 + 84
        // = 120. The 8 + 8 in encabezado() must stay in step with this sum.
        altoEncabezado_ = altoFila_ + 8 + 16;
    }

    void encabezado()
    {
        float arriba = kMargen;
        if (hayLogo_)
            l.imagen(*logo_, QRectF(kMargen, arriba, kLogoAncho, kLogoAlto));
        float yc = arriba;
        for (const Texto &t : std::as_const(comercio_)) {
            escribir(xComercio_, yc, t);
            yc += alto(t);
        }
        float yt = arriba;
        for (const Texto &t : std::as_const(titulo_)) {
            derecha(kMargen + kAncho, yt, t);
            yt += alto(t);
        }
        const float regla = kMargen + altoFila_ + 8 + 8;
        l.linea(kMargen, regla, kMargen + kAncho, regla, 1.5f, kLineasPdf);
    }

    void pie()
    {
        const float arriba = LienzoPdf::kAltoA4 - kMargen - altoPie();
        escribir(kMargen, arriba, {QStringLiteral("Documento no válido como factura."), Peso::regular, 8, kSecundario});
        // The canvas's page count serves as the current page number because the footer is drawn
        // right after the page is added. While measuring, the total is 0 and this text is left
        // out, which moves nothing: the footer's height does not depend on it.
        if (total_ > 1)
            derecha(kMargen + kAncho, arriba,
                    {QStringLiteral("Página %1 de %2").arg(l.paginas()).arg(total_), Peso::regular, 8, kSecundario});
    }

    // References, not copies: the quote and the logo must outlive this object.
    const PresupuestoModel &p_;
    const std::optional<QByteArray> &logo_;
    int total_;
    QList<Texto> titulo_;
    QList<Texto> comercio_;
    float anchoTitulo_ = 0;
    float xComercio_ = kMargen;
    float altoFila_ = 0;
    float altoEncabezado_ = 0;
    bool hayLogo_ = false;
};

// Amounts are held in whole cents and divided only for display: 150050 is formatted as 1500.5.
QString importePdf(qint64 centavos)
{
    return pesos(double(centavos) / 100.0);
}

// One table cell: its lines inside the column, 6 in from the edges and 7 below the row's top.
struct Celda
{
    QStringList lineas;
    Texto estilo;
    bool derecha = false;
};

Celda celda(Flujo &f, const QString &texto, float ancho, bool derecha = false, bool titulo = false)
{
    Texto estilo = titulo ? Texto {QString(), Peso::negrita, 9, kSecundario} : Texto {QString(), Peso::regular, 11};
    // Wraps to the column less 6 on each side, so the row's height can be taken from the number of
    // lines before anything is drawn.
    return {f.l.partir(texto, estilo.peso, estilo.tamano, ancho - 2 * kCeldaX), estilo, derecha};
}

// A table row: its cells in the columns starting at `xs` with widths `anchos`; the line under it.
void fila(Flujo &f, const QList<Celda> &celdas, const QList<float> &xs, const QList<float> &anchos, bool titulo)
{
    float altoTexto = 0;
    for (const Celda &c : celdas)
        altoTexto = std::max(altoTexto, float(c.lineas.size()) * f.alto(c.estilo));
    const float alto = kCeldaY + altoTexto + kCeldaY;
    // Reserved as a whole before drawing, so a row is not split between pages. The background
    // comes next because the text has to lie over it.
    f.asegurar(alto);
    if (titulo)
        f.l.caja(QRectF(kMargen, f.y, kAncho, alto), 0, kRelleno);
    for (int i = 0; i < celdas.size(); ++i) {
        const Celda &c = celdas.at(i);
        float arriba = f.y + kCeldaY;
        for (const QString &linea : c.lineas) {
            Texto t = c.estilo;
            t.texto = linea;
            if (c.derecha)
                f.derecha(xs.at(i) + anchos.at(i) - kCeldaX, arriba, t);
            else
                f.escribir(xs.at(i) + kCeldaX, arriba, t);
            arriba += f.alto(t);
        }
    }
    f.y += alto;
    f.l.linea(kMargen, f.y, kMargen + kAncho, f.y, 1, kLineasPdf);
}

// One totals row at the right: the label right-aligned in 120, the value right-aligned in 110.
void filaTotal(Flujo &f, const QString &etiqueta, const QString &valor, bool grande = false)
{
    const Texto e {etiqueta, Peso::regular, grande ? 13.0f : 11.0f, kSecundario};
    const Texto v {valor, grande ? Peso::negrita : Peso::regular, grande ? 18.0f : 11.0f};
    const float alto = std::max(f.alto(e), f.alto(v));
    f.asegurar(4 + alto);
    f.y += 4;
    const float fin = kMargen + kAncho;
    // Both texts share the row's baseline.
    const float base = f.y + std::max(f.l.ascenso(e.peso, e.tamano), f.l.ascenso(v.peso, v.tamano));
    // Text is placed by its top, so each top is the shared baseline less that font's own ascent.
    // With ascents of 10 and 17 the smaller label starts 7 lower than the value.
    f.derecha(fin - 110, base - f.l.ascenso(e.peso, e.tamano), e);
    f.derecha(fin, base - f.l.ascenso(v.peso, v.tamano), v);
    f.y += alto;
}

// Wrapped text across the body, a line at a time (each line may start a new page).
void parrafo(Flujo &f, const Texto &estilo)
{
    for (const QString &linea : f.l.partir(estilo.texto, estilo.peso, estilo.tamano, kAncho)) {
        Texto t = estilo;
        t.texto = linea;
        f.asegurar(f.alto(t));
        f.escribir(kMargen, f.y, t);
        f.y += f.alto(t);
    }
}

// Needs a customer name, which it reads unchecked; componer() calls it only when there is one. All
// lines are gathered first, as the background must be drawn at its full height before the text.
void cajaCliente(Flujo &f, const PresupuestoModel &p)
{
    const float interior = kAncho - 20;
    QList<Texto> lineas {{QStringLiteral("Cliente"), Peso::regular, 9, kSecundario}};
    auto agregar = [&](const QString &texto, Peso peso, float tamano) {
        for (const QString &l : f.l.partir(texto, peso, tamano, interior))
            lineas.append({l, peso, tamano});
    };
    agregar(*p.clienteNombre, Peso::negrita, 12);
    if (p.clienteDniCuit)
        agregar(QStringLiteral("DNI/CUIT ") + *p.clienteDniCuit, Peso::regular, 10);
    if (p.clienteDireccion)
        agregar(*p.clienteDireccion, Peso::regular, 10);
    if (p.clienteTelefono)
        agregar(QStringLiteral("Tel. ") + *p.clienteTelefono, Peso::regular, 10);
    // Starts at 20 for the padding of 10 above and 10 below the text, matching the 10 at each side
    // taken off the wrapping width.
    float alto = 20;
    for (const Texto &t : std::as_const(lineas))
        alto += f.alto(t);
    f.asegurar(alto);
    f.l.caja(QRectF(kMargen, f.y, kAncho, alto), 6, kRelleno);
    float y = f.y + 10;
    for (const Texto &t : std::as_const(lineas)) {
        f.escribir(kMargen + 10, y, t);
        y += f.alto(t);
    }
    f.y += alto + 14;
}

// Lays the whole quote out on `lienzo`; `total` is the page count to print (0 while measuring).
void componer(LienzoPdf &lienzo, const PresupuestoModel &p, const std::optional<QByteArray> &logo, int total)
{
    Flujo f(lienzo, p, logo, total);
    f.pagina();

    if (p.clienteNombre)
        cajaCliente(f, p);

    const float resto = kAncho - kCantidad;
    // The quantity column is fixed and the other three share the rest in the proportion 4 : 1.4 :
    // 1.5, so together they fill the body exactly. A rest of 690 would give 400, 140 and 150.
    const float unidad = resto / (4 + 1.4f + 1.5f);
    const QList<float> anchos {kCantidad, 4 * unidad, 1.4f * unidad, 1.5f * unidad};
    QList<float> xs {kMargen};
    for (int i = 1; i < anchos.size(); ++i)
        xs.append(xs.last() + anchos.at(i - 1));
    fila(f,
         {celda(f, QStringLiteral("CANT."), anchos[0], true, true), celda(f, QStringLiteral("DESCRIPCIÓN"), anchos[1], false, true),
          celda(f, QStringLiteral("PRECIO UNIT."), anchos[2], true, true),
          celda(f, QStringLiteral("SUBTOTAL"), anchos[3], true, true)},
         xs, anchos, true);
    for (const PresupuestoItemModel &item : p.items.value_or(QList<PresupuestoItemModel> {})) {
        fila(f,
             {celda(f, QString::number(item.cantidad), anchos[0], true),
              celda(f, item.articuloDescripcion, anchos[1]),
              celda(f, importePdf(item.precioUnitario), anchos[2], true),
              celda(f, importePdf(item.subtotal), anchos[3], true)},
             xs, anchos, false);
    }
    f.y += 8;

    const qint64 descuento = p.descuento.value_or(0);
    // Without a discount the subtotal would only repeat the total, so both rows are left out.
    if (descuento > 0) {
        filaTotal(f, QStringLiteral("Subtotal"), importePdf(p.subtotal.value_or(p.total)));
        filaTotal(f, QStringLiteral("Descuento"), QStringLiteral("- ") + importePdf(descuento));
    }
    filaTotal(f, QStringLiteral("TOTAL"), importePdf(p.total), true);

    if (p.observaciones && !p.observaciones->trimmed().isEmpty()) {
        f.y += 20;
        const Texto titulo {QStringLiteral("Observaciones"), Peso::negrita, 12};
        // Reserves the heading together with the first line of the notes, so the heading cannot
        // end up alone at the foot of a page.
        f.asegurar(f.alto(titulo) + 4 + lienzo.altoLinea(Peso::regular, 10));
        f.escribir(kMargen, f.y, titulo);
        f.y += f.alto(titulo) + 4;
        parrafo(f, {*p.observaciones, Peso::regular, 10});
    }
    if (p.validoHasta) {
        f.y += 14;
        parrafo(f, {QStringLiteral("Precios válidos hasta el ") + fechaCorta(*p.validoHasta)
                            + QStringLiteral(". Pasada esa fecha pueden cambiar."),
                    Peso::regular, 9, kSecundario});
    }
}

} // namespace

QByteArray presupuestoPdf(const PresupuestoModel &presupuesto, const std::optional<QByteArray> &logo)
{
    const FuentesPdf fuentes = fuentesPtSans();
    // A first pass counts the pages, so that every footer can say "de N".
    LienzoPdf medida(fuentes, false);
    componer(medida, presupuesto, logo, 0);
    LienzoPdf lienzo(fuentes, true);
    componer(lienzo, presupuesto, logo, medida.paginas());
    return lienzo.bytes();
}

QString nombreArchivoPresupuesto(const PresupuestoModel &p)
{
    QString nombre = QStringLiteral("Presupuesto ") + QString::number(p.numero);
    if (p.clienteNombre)
        nombre += QStringLiteral(" - ") + *p.clienteNombre;
    nombre += QStringLiteral(".pdf");
    static const QString prohibidos = QStringLiteral("\\/:*?\"<>|");
    // Filters the finished name, so it also covers the customer's part: quote 57 for "A/B" becomes
    // "Presupuesto 57 - AB.pdf".
    nombre.removeIf([](QChar c) { return prohibidos.contains(c); });
    return nombre;
}

// The address is taken by value because the coroutine may outlive the caller's variable. The
// result can be passed as the logo of presupuestoPdf().
QCoro::Task<std::optional<QByteArray>> logoDelComercio(std::optional<QString> url)
{
    constexpr qint64 kMaximo = 4 * 1024 * 1024;
    if (!url || url->isEmpty())
        co_return std::nullopt;
    const QUrl direccion(*url);
    const QString esquema = direccion.scheme().toLower();
    if (!direccion.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https"))
        || direccion.host().isEmpty())
        co_return std::nullopt;

    auto red = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest pedido(direccion);
    // Redirects are followed, except from https down to http.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> reply = red->get(pedido);
    // 5 s until the answer starts, then 8 s for the body.
    std::unique_ptr<TimerHandle> plazo = appClock().schedule(std::chrono::seconds(5), [reply]() {
        if (reply)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&plazo, reply]() {
        // Replaces the first deadline once headers arrive. The handle is captured by reference,
        // which works because it lives in the coroutine's frame across the wait.
        plazo = appClock().schedule(std::chrono::seconds(8), [reply]() {
            if (reply)
                reply->abort();
        });
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply]() {
        // Nothing reads the reply until it has finished, so the bytes available are the whole body
        // received so far. This stops an oversized download early instead of holding all of it in
        // memory.
        if (reply && reply->bytesAvailable() > kMaximo)
            reply->abort();
    });
    co_await reply.data();
    plazo.reset(); // the reply goes with its manager
    if (!reply)
        co_return std::nullopt;
    const int estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted request ends here too, as abort() leaves an error on the reply. A reply without
    // an HTTP status reads as 0 and is refused by the range.
    if (reply->error() != QNetworkReply::NoError || estado < 200 || estado >= 300)
        co_return std::nullopt;
    const QByteArray cuerpo = reply->readAll();
    // The size is checked again on the complete body; exactly 4 MB is still accepted.
    if (cuerpo.isEmpty() || cuerpo.size() > kMaximo)
        co_return std::nullopt;
    co_return cuerpo;
}
