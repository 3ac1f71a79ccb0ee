#include "core/documents/documento_pdf.h"

#include "core/errors.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <hpdf.h>
#include <qrencode.h>

#include <algorithm>
#include <cmath>

namespace documento {

namespace {

constexpr float kInterlineado = 1.2f; // line height, times the size
constexpr float kAscenso = 0.93f; // from the top of a line to its baseline, times the size

const char *const kRegular = ":/assets/fonts/PT_Sans-Web-Regular.ttf";
const char *const kNegrita = ":/assets/fonts/PT_Sans-Web-Bold.ttf";

// libharu reads fonts from files only: the resources are copied once per run into a private folder.
QString archivoDeFuente(const char *recurso)
{
    static QTemporaryDir carpeta;
    static QHash<QString, QString> copiados;
    const QString nombre = QString::fromLatin1(recurso);
    if (const auto it = copiados.constFind(nombre); it != copiados.cend() && QFile::exists(*it))
        return *it;
    QFile origen(nombre);
    if (!carpeta.isValid() || !origen.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("No se encontró la letra del documento (%1).").arg(nombre.section(u'/', -1)));
    const QString destino = carpeta.filePath(nombre.section(u'/', -1));
    QFile salida(destino);
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate) || salida.write(origen.readAll()) < 0)
        throw AppError(QStringLiteral("No se pudo preparar la letra del documento."));
    salida.close();
    copiados.insert(nombre, destino);
    return destino;
}

void alFallar(HPDF_STATUS codigo, HPDF_STATUS detalle, void *datos);

} // namespace

struct Documento::Privado
{
    HPDF_Doc pdf = nullptr;
    HPDF_Font fuentes[2] = {nullptr, nullptr};
    QHash<char32_t, float> anchos[2]; // per 1000 units of size
    HPDF_STATUS fallo = HPDF_OK;
    HPDF_STATUS detalle = 0;
    // While an image is being loaded its errors are only noted for that image.
    bool enImagen = false;
    bool imagenFallida = false;
    QHash<QByteArray, HPDF_Image> imagenes; // each image is embedded once, however often drawn

    float anchoCaracter(int f, char32_t c)
    {
        auto it = anchos[f].constFind(c);
        if (it != anchos[f].cend())
            return *it;
        const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
        const HPDF_TextWidth w =
                HPDF_Font_TextWidth(fuentes[f], reinterpret_cast<const HPDF_BYTE *>(utf8.constData()), HPDF_UINT(utf8.size()));
        const float ancho = float(w.width);
        anchos[f].insert(c, ancho);
        return ancho;
    }
};

namespace {

void alFallar(HPDF_STATUS codigo, HPDF_STATUS detalle, void *datos)
{
    auto *d = static_cast<Documento::Privado *>(datos);
    if (d->enImagen) {
        d->imagenFallida = true;
        return;
    }
    if (d->fallo == HPDF_OK && codigo != HPDF_STREAM_EOF) {
        d->fallo = codigo;
        d->detalle = detalle;
    }
}

// ---- Blocks ----

class Texto final : public Bloque
{
public:
    Texto(QString t, Estilo e, Alineacion a) : texto_(textoImprimible(t)), estilo_(e), alineacion_(a) { }
    float alto(Documento &doc, float ancho) const override
    {
        return float(doc.lineas(texto_, estilo_, ancho).size()) * doc.altoLinea(estilo_);
    }
    void dibujar(Documento &doc, Lienzo &l, float x, float y, float ancho) const override
    {
        for (const QString &linea : doc.lineas(texto_, estilo_, ancho)) {
            float xl = x;
            if (alineacion_ != Alineacion::Izquierda) {
                const float libre = ancho - doc.ancho(linea, estilo_);
                xl += alineacion_ == Alineacion::Derecha ? libre : libre / 2;
            }
            l.texto(estilo_, xl, y, linea);
            y += doc.altoLinea(estilo_);
        }
    }

private:
    QString texto_;
    Estilo estilo_;
    Alineacion alineacion_;
};

class Columna final : public Bloque
{
public:
    Columna(QList<BloqueP> hijos, float hueco) : hueco_(hueco)
    {
        for (BloqueP &h : hijos) {
            if (h)
                hijos_.append(std::move(h));
        }
    }
    float alto(Documento &doc, float ancho) const override
    {
        float total = 0;
        for (const BloqueP &h : hijos_)
            total += h->alto(doc, ancho);
        return total + hueco_ * float(std::max<qsizetype>(0, hijos_.size() - 1));
    }
    void dibujar(Documento &doc, Lienzo &l, float x, float y, float ancho) const override
    {
        for (const BloqueP &h : hijos_) {
            h->dibujar(doc, l, x, y, ancho);
            y += h->alto(doc, ancho) + hueco_;
        }
    }

private:
    QList<BloqueP> hijos_;
    float hueco_;
};

class Espacio final : public Bloque
{
public:
    explicit Espacio(float alto) : alto_(alto) { }
    float alto(Documento &, float) const override { return alto_; }
    void dibujar(Documento &, Lienzo &, float, float, float) const override { }

private:
    float alto_;
};

class Divisor final : public Bloque
{
public:
    Divisor(Rgb color, float grosor, float margen) : color_(color), grosor_(grosor), margen_(margen) { }
    float alto(Documento &, float) const override { return 2 * margen_ + grosor_; }
    void dibujar(Documento &, Lienzo &l, float x, float y, float ancho) const override
    {
        const float yl = y + margen_ + grosor_ / 2;
        l.linea(x, yl, x + ancho, yl, color_, grosor_);
    }

private:
    Rgb color_;
    float grosor_;
    float margen_;
};

class Qr final : public Bloque
{
public:
    Qr(const QString &texto, float lado) : lado_(lado)
    {
        const QByteArray utf8 = texto.toUtf8();
        if (QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1)) {
            ancho_ = code->width;
            modulos_.resize(qsizetype(code->width) * code->width);
            for (int i = 0; i < code->width * code->width; ++i)
                modulos_[i] = (code->data[i] & 1) != 0;
            QRcode_free(code);
        }
    }
    float alto(Documento &, float) const override { return lado_; }
    void dibujar(Documento &, Lienzo &l, float x, float y, float) const override
    {
        if (ancho_ == 0)
            return;
        const float m = lado_ / float(ancho_);
        // One rectangle per run of dark modules in a row.
        for (int fila = 0; fila < ancho_; ++fila) {
            int c = 0;
            while (c < ancho_) {
                if (!modulos_[fila * ancho_ + c]) {
                    ++c;
                    continue;
                }
                const int inicio = c;
                while (c < ancho_ && modulos_[fila * ancho_ + c])
                    ++c;
                // A hair wider than the module so that neighbouring runs leave no seam.
                l.rectangulo(x + float(inicio) * m, y + float(fila) * m, float(c - inicio) * m + 0.01f, m + 0.01f, &kNegro,
                             nullptr, 0);
            }
        }
    }

private:
    float lado_;
    int ancho_ = 0;
    QList<bool> modulos_;
};

class Imagen final : public Bloque
{
public:
    Imagen(QByteArray bytes, QSizeF tam, float ancho, float alto)
        : bytes_(std::move(bytes)), tam_(tam), ancho_(ancho), alto_(alto) { }
    float alto(Documento &, float) const override { return alto_; }
    void dibujar(Documento &, Lienzo &l, float x, float y, float) const override
    {
        l.imagen(bytes_, x, y + (alto_ - float(tam_.height())) / 2, float(tam_.width()), float(tam_.height()));
    }

private:
    QByteArray bytes_;
    QSizeF tam_;
    float ancho_;
    float alto_;
};

class FilaDocumento final : public Bloque
{
public:
    FilaDocumento(QList<Celda> celdas, float hueco, Vertical v)
        : celdas_(std::move(celdas)), hueco_(hueco), vertical_(v)
    { }
    float alto(Documento &doc, float ancho) const override
    {
        const QList<float> anchos = repartir(ancho);
        float h = 0;
        for (qsizetype i = 0; i < celdas_.size(); ++i) {
            if (celdas_[i].bloque)
                h = std::max(h, celdas_[i].bloque->alto(doc, anchos[i]));
        }
        return h;
    }
    void dibujar(Documento &doc, Lienzo &l, float x, float y, float ancho) const override
    {
        const QList<float> anchos = repartir(ancho);
        const float total = alto(doc, ancho);
        for (qsizetype i = 0; i < celdas_.size(); ++i) {
            if (celdas_[i].bloque) {
                const float dy = vertical_ == Vertical::Centro ? (total - celdas_[i].bloque->alto(doc, anchos[i])) / 2 : 0;
                celdas_[i].bloque->dibujar(doc, l, x, y + dy, anchos[i]);
            }
            x += anchos[i] + hueco_;
        }
    }

private:
    QList<float> repartir(float ancho) const
    {
        float fijo = hueco_ * float(std::max<qsizetype>(0, celdas_.size() - 1));
        float pesos = 0;
        for (const Celda &c : celdas_) {
            if (c.ancho > 0)
                fijo += c.ancho;
            else
                pesos += c.peso;
        }
        const float libre = std::max(0.0f, ancho - fijo);
        QList<float> out;
        for (const Celda &c : celdas_)
            out.append(c.ancho > 0 ? c.ancho : (pesos > 0 ? libre * c.peso / pesos : 0));
        return out;
    }

    QList<Celda> celdas_;
    float hueco_;
    Vertical vertical_;
};

class Caja final : public Bloque
{
public:
    Caja(BloqueP hijo, Marco m) : hijo_(std::move(hijo)), m_(m) { }
    float alto(Documento &doc, float ancho) const override
    {
        return (hijo_ ? hijo_->alto(doc, interior(ancho)) : 0) + 2 * vertical() + 2 * m_.borde;
    }
    void dibujar(Documento &doc, Lienzo &l, float x, float y, float ancho) const override
    {
        const float h = alto(doc, ancho);
        if (m_.radio > 0 && m_.conFondo && m_.borde <= 0) {
            l.rectanguloRedondeado(x, y, ancho, h, m_.radio, m_.fondo);
        } else if (m_.conFondo || m_.borde > 0) {
            l.rectangulo(x + m_.borde / 2, y + m_.borde / 2, ancho - m_.borde, h - m_.borde,
                         m_.conFondo ? &m_.fondo : nullptr, m_.borde > 0 ? &m_.colorBorde : nullptr, m_.borde);
        }
        if (hijo_)
            hijo_->dibujar(doc, l, x + m_.borde + m_.relleno, y + m_.borde + vertical(), interior(ancho));
    }

private:
    float vertical() const { return m_.rellenoVertical >= 0 ? m_.rellenoVertical : m_.relleno; }
    float interior(float ancho) const { return std::max(0.0f, ancho - 2 * (m_.relleno + m_.borde)); }

    BloqueP hijo_;
    Marco m_;
};

} // namespace

BloqueP texto(const QString &t, Estilo estilo, Alineacion alineacion)
{
    return std::make_shared<Texto>(t, estilo, alineacion);
}
BloqueP columna(QList<BloqueP> hijos, float hueco) { return std::make_shared<Columna>(std::move(hijos), hueco); }
BloqueP espacio(float alto) { return std::make_shared<Espacio>(alto); }
BloqueP divisor(Rgb color, float grosor, float margen) { return std::make_shared<Divisor>(color, grosor, margen); }
BloqueP qr(const QString &t, float lado) { return std::make_shared<Qr>(t, lado); }
BloqueP fila(QList<Celda> celdas, float hueco, Vertical vertical)
{
    return std::make_shared<FilaDocumento>(std::move(celdas), hueco, vertical);
}
BloqueP caja(BloqueP hijo, Marco marco) { return std::make_shared<Caja>(std::move(hijo), marco); }
BloqueP imagen(const QByteArray &bytes, float ancho, float alto)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader lector(&buffer);
    const QSize s = lector.size();
    if (!s.isValid() || s.isEmpty())
        return nullptr;
    return std::make_shared<Imagen>(bytes, QSizeF(s).scaled(QSizeF(ancho, alto), Qt::KeepAspectRatio), ancho, alto);
}

QString textoImprimible(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    for (const char32_t c : texto.toUcs4()) {
        if (c == u'\n')
            out.append(QChar(u'\n'));
        else if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            out.append(QChar(u' '));
        else if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
            out.append(QChar(u'?'));
        else
            out.append(QChar(char16_t(c)));
    }
    return out;
}

// ---- Document ----

Documento::Documento() : d(std::make_unique<Privado>())
{
    const QString regular = archivoDeFuente(kRegular);
    const QString negrita = archivoDeFuente(kNegrita);
    d->pdf = HPDF_New(&alFallar, d.get());
    if (!d->pdf)
        throw AppError(QStringLiteral("No se pudo crear el documento."));
    HPDF_SetCompressionMode(d->pdf, HPDF_COMP_ALL);
    HPDF_UseUTFEncodings(d->pdf);
    HPDF_SetCurrentEncoder(d->pdf, "UTF-8");
    const QByteArray rutas[2] = {QFile::encodeName(regular), QFile::encodeName(negrita)};
    for (int i = 0; i < 2; ++i) {
        const char *nombre = HPDF_LoadTTFontFromFile(d->pdf, rutas[i].constData(), HPDF_TRUE);
        d->fuentes[i] = nombre ? HPDF_GetFont(d->pdf, nombre, "UTF-8") : nullptr;
    }
    if (d->fallo != HPDF_OK || !d->fuentes[0] || !d->fuentes[1]) {
        const HPDF_STATUS codigo = d->fallo;
        HPDF_Free(d->pdf);
        d->pdf = nullptr;
        throw AppError(QStringLiteral("No se pudo cargar la letra del documento (error %1).").arg(codigo, 0, 16));
    }
}

Documento::~Documento()
{
    if (d->pdf)
        HPDF_Free(d->pdf);
}

float Documento::ancho(const QString &texto, const Estilo &estilo)
{
    const int f = estilo.negrita ? 1 : 0;
    float total = 0;
    for (const QChar c : texto)
        total += d->anchoCaracter(f, c.unicode());
    return total * estilo.tam / 1000.0f;
}

float Documento::altoLinea(const Estilo &estilo) const { return estilo.tam * kInterlineado; }

QStringList Documento::lineas(const QString &texto, const Estilo &estilo, float ancho)
{
    QStringList out;
    const float espacio = this->ancho(QStringLiteral(" "), estilo);
    const QStringList parrafos = texto.split(u'\n');
    for (const QString &parrafo : parrafos) {
        QString linea;
        float anchoLinea = 0;
        for (const QString &palabra : parrafo.simplified().split(u' ', Qt::SkipEmptyParts)) {
            float w = this->ancho(palabra, estilo);
            const float conEsta = linea.isEmpty() ? w : anchoLinea + espacio + w;
            if (conEsta <= ancho) {
                if (!linea.isEmpty())
                    linea += u' ';
                linea += palabra;
                anchoLinea = conEsta;
                continue;
            }
            if (!linea.isEmpty())
                out.append(linea);
            QString resto = palabra;
            while (w > ancho && resto.size() > 1) {
                qsizetype n = resto.size() - 1;
                while (n > 1 && this->ancho(resto.left(n), estilo) > ancho)
                    --n;
                out.append(resto.left(n));
                resto = resto.mid(n);
                w = this->ancho(resto, estilo);
            }
            linea = resto;
            anchoLinea = w;
        }
        out.append(linea);
    }
    return out;
}

QByteArray Documento::paginaUnica(float ancho, float margen, const BloqueP &contenido)
{
    const float interior = ancho - 2 * margen;
    const float alto = contenido->alto(*this, interior) + 2 * margen;
    HPDF_Page page = HPDF_AddPage(d->pdf);
    HPDF_Page_SetWidth(page, ancho);
    HPDF_Page_SetHeight(page, std::min(alto, 14400.0f)); // the largest page a PDF reader takes
    Lienzo lienzo(*this, page, HPDF_Page_GetHeight(page));
    contenido->dibujar(*this, lienzo, margen, margen, interior);
    return guardar();
}

QByteArray Documento::paginas(TamanoPagina tamano, const BloqueP &cabecera, const BloqueP &pie, const QList<Pieza> &cuerpo)
{
    return paginas(tamano, cabecera, Pie([pie](int, int) { return pie; }), cuerpo);
}

QByteArray Documento::paginas(TamanoPagina tamano, const BloqueP &cabecera, const Pie &pie, const QList<Pieza> &cuerpo)
{
    const float interior = tamano.ancho - 2 * tamano.margen;
    const float altoCabecera = cabecera ? cabecera->alto(*this, interior) : 0;
    const BloqueP primerPie = pie ? pie(1, 1) : nullptr;
    const float altoPie = primerPie ? primerPie->alto(*this, interior) : 0;
    const float arriba = tamano.margen + altoCabecera;
    const float abajo = tamano.alto - tamano.margen - altoPie;

    // The layout first: every block with its page and its top, so that each footer knows the count.
    struct Colocado
    {
        int pagina;
        float y;
        BloqueP bloque;
    };
    QList<Colocado> colocados;
    int pagina = 0;
    float y = arriba;
    for (const Pieza &p : cuerpo) {
        if (!p.bloque)
            continue;
        const float h = p.bloque->alto(*this, interior);
        if (y + h > abajo && y > arriba) {
            ++pagina;
            y = arriba;
            if (p.repetir) {
                colocados.append({pagina, y, p.repetir});
                y += p.repetir->alto(*this, interior);
            }
        }
        colocados.append({pagina, y, p.bloque});
        y += h;
    }

    const int total = pagina + 1;
    qsizetype siguiente = 0;
    for (int n = 0; n < total; ++n) {
        HPDF_Page page = HPDF_AddPage(d->pdf);
        HPDF_Page_SetWidth(page, tamano.ancho);
        HPDF_Page_SetHeight(page, tamano.alto);
        Lienzo lienzo(*this, page, tamano.alto);
        if (cabecera)
            cabecera->dibujar(*this, lienzo, tamano.margen, tamano.margen, interior);
        if (const BloqueP p = pie ? pie(n + 1, total) : nullptr)
            p->dibujar(*this, lienzo, tamano.margen, abajo, interior);
        for (; siguiente < colocados.size() && colocados[siguiente].pagina == n; ++siguiente)
            colocados[siguiente].bloque->dibujar(*this, lienzo, tamano.margen, colocados[siguiente].y, interior);
    }
    return guardar();
}

QByteArray Documento::guardar()
{
    HPDF_SaveToStream(d->pdf);
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(d->pdf)), Qt::Uninitialized);
    HPDF_UINT32 leidos = HPDF_UINT32(bytes.size());
    HPDF_ReadFromStream(d->pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &leidos);
    if (d->fallo != HPDF_OK || leidos != HPDF_UINT32(bytes.size()) || bytes.isEmpty())
        throw AppError(QStringLiteral("No se pudo armar el documento (error %1/%2).").arg(d->fallo, 0, 16).arg(d->detalle));
    return bytes;
}

// ---- Canvas ----

void Lienzo::texto(const Estilo &estilo, float x, float y, const QString &linea)
{
    if (linea.isEmpty())
        return;
    auto *page = static_cast<HPDF_Page>(pagina_);
    const QByteArray utf8 = linea.toUtf8();
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, doc_.d->fuentes[estilo.negrita ? 1 : 0], estilo.tam);
    HPDF_Page_SetRGBFill(page, estilo.color.r, estilo.color.g, estilo.color.b);
    HPDF_Page_TextOut(page, x, altoPagina_ - y - estilo.tam * kAscenso, utf8.constData());
    HPDF_Page_EndText(page);
}

void Lienzo::rectangulo(float x, float y, float ancho, float alto, const Rgb *relleno, const Rgb *borde, float grosor)
{
    auto *page = static_cast<HPDF_Page>(pagina_);
    if (relleno)
        HPDF_Page_SetRGBFill(page, relleno->r, relleno->g, relleno->b);
    if (borde) {
        HPDF_Page_SetRGBStroke(page, borde->r, borde->g, borde->b);
        HPDF_Page_SetLineWidth(page, grosor);
    }
    HPDF_Page_Rectangle(page, x, altoPagina_ - y - alto, ancho, alto);
    if (relleno && borde)
        HPDF_Page_FillStroke(page);
    else if (relleno)
        HPDF_Page_Fill(page);
    else if (borde)
        HPDF_Page_Stroke(page);
    else
        HPDF_Page_EndPath(page);
}

void Lienzo::rectanguloRedondeado(float x, float y, float ancho, float alto, float radio, Rgb relleno)
{
    auto *p = static_cast<HPDF_Page>(pagina_);
    HPDF_Page_SetRGBFill(p, relleno.r, relleno.g, relleno.b);
    const float x0 = x, x1 = x + ancho;
    const float y0 = altoPagina_ - y - alto, y1 = altoPagina_ - y; // bottom and top in PDF space
    const float rr = std::min({radio, ancho / 2, alto / 2});
    const float k = rr * 0.5523f; // a quarter circle as a Bézier curve
    HPDF_Page_MoveTo(p, x0 + rr, y0);
    HPDF_Page_LineTo(p, x1 - rr, y0);
    HPDF_Page_CurveTo(p, x1 - rr + k, y0, x1, y0 + rr - k, x1, y0 + rr);
    HPDF_Page_LineTo(p, x1, y1 - rr);
    HPDF_Page_CurveTo(p, x1, y1 - rr + k, x1 - rr + k, y1, x1 - rr, y1);
    HPDF_Page_LineTo(p, x0 + rr, y1);
    HPDF_Page_CurveTo(p, x0 + rr - k, y1, x0, y1 - rr + k, x0, y1 - rr);
    HPDF_Page_LineTo(p, x0, y0 + rr);
    HPDF_Page_CurveTo(p, x0, y0 + rr - k, x0 + rr - k, y0, x0 + rr, y0);
    HPDF_Page_Fill(p);
}

bool Lienzo::imagen(const QByteArray &bytes, float x, float y, float ancho, float alto)
{
    Documento::Privado *d = doc_.d.get();
    HPDF_Image img = d->imagenes.value(bytes, nullptr);
    if (!img && !d->imagenes.contains(bytes)) {
        d->enImagen = true;
        d->imagenFallida = false;
        if (bytes.size() > 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF)
            img = HPDF_LoadJpegImageFromMem(d->pdf, reinterpret_cast<const HPDF_BYTE *>(bytes.constData()),
                                            HPDF_UINT(bytes.size()));
        if (!img || d->imagenFallida) {
            // Any other kind (or a JPEG libharu refuses) as a plain 8-bit PNG.
            img = nullptr;
            const QImage leida = QImage::fromData(bytes);
            if (!leida.isNull()) {
                QByteArray png;
                QBuffer salida(&png);
                salida.open(QIODevice::WriteOnly);
                leida.convertToFormat(leida.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                        .save(&salida, "PNG");
                HPDF_ResetError(d->pdf);
                d->imagenFallida = false;
                img = HPDF_LoadPngImageFromMem(d->pdf, reinterpret_cast<const HPDF_BYTE *>(png.constData()),
                                               HPDF_UINT(png.size()));
            }
        }
        if (d->imagenFallida)
            img = nullptr;
        d->enImagen = false;
        HPDF_ResetError(d->pdf);
        d->imagenes.insert(bytes, img);
    }
    if (!img)
        return false;
    HPDF_Page_DrawImage(static_cast<HPDF_Page>(pagina_), img, x, altoPagina_ - y - alto, ancho, alto);
    return true;
}

void Lienzo::linea(float x0, float y0, float x1, float y1, Rgb color, float grosor)
{
    auto *page = static_cast<HPDF_Page>(pagina_);
    HPDF_Page_SetRGBStroke(page, color.r, color.g, color.b);
    HPDF_Page_SetLineWidth(page, grosor);
    HPDF_Page_MoveTo(page, x0, altoPagina_ - y0);
    HPDF_Page_LineTo(page, x1, altoPagina_ - y1);
    HPDF_Page_Stroke(page);
}

} // namespace documento
