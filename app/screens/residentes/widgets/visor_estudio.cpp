/*
 * Shows one study from bytes already in memory, as a PDF or as an image, chosen by its mime text.
 * The image side draws from a fit factor, a zoom and a pan; the input handlers change the zoom or
 * the pan, limit them and ask for a repaint. The PDF side gives the bytes to Qt's viewer and
 * connects the title-row buttons by object name, since the base class received them already built.
 * Printing and sharing meet in one coroutine that holds its own copies, so it does not depend on
 * the page staying open.
 */
#include "screens/residentes/widgets/visor_estudio.h"

#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/nombres_de_archivo.h"
#include "core/platform/app_services.h"
#include "core/theme/app_colors.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/snack_bar.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// ---- image ----

VisorImagen::VisorImagen(const QByteArray &bytes, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("visorImagen"));
    imagen_.loadFromData(bytes);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(200, 200);
}

// The factor never exceeds 1, so a small image keeps its size: 2000x1000 in an 800x600 view gives
// min(1, 0.4, 0.6) = 0.4, while 100x100 gives 1. The early return keeps a null image or an empty
// view out of the divisions.
qreal VisorImagen::ajuste() const
{
    if (imagen_.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    const qreal ancho = qreal(width()) / imagen_.width();
    const qreal alto = qreal(height()) / imagen_.height();
    return std::min({1.0, ancho, alto});
}

QRectF VisorImagen::destino() const
{
    const QSizeF tam = QSizeF(imagen_.size()) * ajuste() * escala_;
    const QPointF centro = QPointF(width() / 2.0, height() / 2.0) + desplazamiento_;
    return QRectF(centro - QPointF(tam.width() / 2, tam.height() / 2), tam);
}

void VisorImagen::limitar()
{
    // The image may move only as far as it is larger than the view.
    const QSizeF tam = QSizeF(imagen_.size()) * ajuste() * escala_;
    // Half of what overhangs the view: an image 1000 wide in a view of 800 may shift 100 either
    // way, and one that fits gets 0, which pins it to the centre. The max with 0 also keeps the
    // lower bound of the clamp from passing the upper one.
    const qreal mx = std::max(0.0, (tam.width() - width()) / 2);
    const qreal my = std::max(0.0, (tam.height() - height()) / 2);
    desplazamiento_.setX(std::clamp(desplazamiento_.x(), -mx, mx));
    desplazamiento_.setY(std::clamp(desplazamiento_.y(), -my, my));
}

void VisorImagen::setEscala(qreal escala, QPointF centro)
{
    // Both the start value and this clamp keep escala_ at 1 or more, so the division by it below
    // cannot meet zero.
    const qreal nueva = std::clamp(escala, 1.0, kEscalaMaxima);
    if (centro.x() < 0)
        centro = QPointF(width() / 2.0, height() / 2.0);
    // The point under `centro` stays there.
    const QPointF medio(width() / 2.0, height() / 2.0);
    // The anchor's distance from the image's centre grows with the zoom, and the pan takes up the
    // difference. From 1 to 2 with no pan and the pointer 100 right of the middle: 100 - 100 * 2 =
    // -100, so the image moves 100 left. The limit applied afterwards wins over the anchor, so
    // near an edge the point may slip.
    const QPointF relativo = centro - medio - desplazamiento_;
    desplazamiento_ = centro - medio - relativo * (nueva / escala_);
    escala_ = nueva;
    limitar();
    update();
}

void VisorImagen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (imagen_.isNull()) {
        p.setPen(QColor::fromRgba(AppColors::muted));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No se puede mostrar esta imagen."));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(destino(), imagen_);
}

void VisorImagen::wheelEvent(QWheelEvent *event)
{
    // A wheel notch is 120 units by Qt's convention, so one notch multiplies the zoom by 1.2 and
    // one back divides it by the same. Smaller deltas give fractional powers and a smoother zoom.
    const qreal pasos = event->angleDelta().y() / 120.0;
    setEscala(escala_ * std::pow(1.2, pasos), event->position());
    event->accept();
}

void VisorImagen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    arrastrando_ = true;
    arrastre_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void VisorImagen::mouseMoveEvent(QMouseEvent *event)
{
    if (!arrastrando_)
        return;
    // Only the step since the last event is added, and the reference point follows the pointer
    // even when limitar() holds the image. Dragging back from an edge therefore moves it at once.
    desplazamiento_ += event->position() - arrastre_;
    arrastre_ = event->position();
    limitar();
    update();
}

void VisorImagen::mouseReleaseEvent(QMouseEvent *)
{
    arrastrando_ = false;
    setCursor(Qt::OpenHandCursor);
}

void VisorImagen::mouseDoubleClickEvent(QMouseEvent *)
{
    desplazamiento_ = QPointF();
    setEscala(1.0);
}

// ---- page ----

namespace {

QString tituloDeVisor(const AdjuntoResModel &a)
{
    return a.descripcion && !a.descripcion->isEmpty() ? *a.descripcion : a.nombreOriginal;
}

// "Imprimir" and "Compartir" in the title row, for a PDF, each where the platform offers it.
OpcionesScaffold opcionesDe(const AdjuntoResModel &a)
{
    // This runs while the base class is being built, before the page's own members exist. It works
    // from the attachment alone and leaves the clicks to the constructor's body.
    OpcionesScaffold opciones;
    if (!VisorEstudio::esPdf(a))
        return opciones;
    const PlatformChannel &canal = PlatformChannel::instance();
    const auto accion = [](const char *icono, const char *ayuda, const char *nombre) {
        auto *b = new BotonIcono(QLatin1String(icono), QColor(Qt::white), QString::fromUtf8(ayuda));
        b->setObjectName(QLatin1String(nombre));
        return b;
    };
    if (canal.hasMethod(QStringLiteral("printing.print")))
        opciones.acciones << accion("print", "Imprimir", "imprimirEstudio");
    if (canal.hasMethod(QStringLiteral("printing.share")))
        opciones.acciones << accion("share", "Compartir", "compartirEstudio");
    return opciones;
}

} // namespace

VisorEstudio::VisorEstudio(const AdjuntoResModel &adjunto, const QByteArray &bytes, QWidget *parent)
    : AppScaffold(tituloDeVisor(adjunto), new QWidget, opcionesDe(adjunto), parent), adjunto_(adjunto),
      bytes_(bytes)
{
    setObjectName(QStringLiteral("VisorEstudio"));
    auto *layout = new QVBoxLayout(cuerpo());
    layout->setContentsMargins(0, 0, 0, 0);
    if (esPdf(adjunto)) {
        documento_ = new QPdfDocument(this);
        cargarPdf(documento_, bytes_);
        vistaPdf_ = new QPdfView;
        vistaPdf_->setObjectName(QStringLiteral("vistaPdf"));
        vistaPdf_->setPageMode(QPdfView::PageMode::MultiPage);
        vistaPdf_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        vistaPdf_->setDocument(documento_);
        layout->addWidget(vistaPdf_);

        // The lookup finds nothing when the platform lacks the method, and then there is no button
        // to connect.
        if (auto *imprimir = findChild<QToolButton *>(QStringLiteral("imprimirEstudio")))
            connect(imprimir, &QToolButton::clicked, this, &VisorEstudio::imprimir);
        if (auto *compartir = findChild<QToolButton *>(QStringLiteral("compartirEstudio")))
            connect(compartir, &QToolButton::clicked, this, &VisorEstudio::compartir);
    } else {
        vistaImagen_ = new VisorImagen(bytes_);
        layout->addWidget(vistaImagen_);
    }
}

VisorEstudio::~VisorEstudio() = default;

void VisorEstudio::cargarPdf(QPdfDocument *documento, const QByteArray &bytes)
{
    // The buffer lives as long as the document reads from it.
    auto *buffer = new QBuffer(documento);
    // The data goes in before the buffer is opened, because QBuffer refuses setData() while open.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    documento->load(buffer);
}

bool VisorEstudio::esPdf(const AdjuntoResModel &adjunto)
{
    // A substring test, so a type with parameters after "application/pdf" counts too; upper case
    // does not match.
    return adjunto.mime.contains(QLatin1String("pdf"));
}

QString VisorEstudio::nombreDeArchivo(const AdjuntoResModel &adjunto)
{
    // Both separators are cut on every platform: "subidas/eco.pdf" and "C:\subidas\eco.pdf" each
    // give "eco.pdf". A name that ends in a separator leaves an empty part, which the fallback
    // name covers.
    const QString ultimaParte = adjunto.nombreOriginal.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    return nombreDeArchivoSeguro(ultimaParte, QStringLiteral("pdf"), QStringLiteral("estudio"));
}

void VisorEstudio::imprimir()
{
    entregar(false);
}

void VisorEstudio::compartir()
{
    entregar(true);
}

void VisorEstudio::entregar(bool compartir)
{
    // The coroutine takes these copies and a guarded pointer instead of reading members, since the
    // page may be destroyed while the request is pending.
    const QByteArray bytes = bytes_;
    const QString nombre = nombreDeArchivo(adjunto_);
    QPointer<VisorEstudio> self(this);
    launch(this, [self, bytes, nombre, compartir]() -> QCoro::Task<> {
        try {
            QCoro::Task<bool> pedido = compartir ? appservices::printing().share(bytes, nombre)
                                                 : appservices::printing().print(bytes, nombre);
            co_await std::move(pedido);
        } catch (const std::exception &) {
            // The page may have gone during the wait, so the pointer is tested before it is used
            // to show the message.
            if (self && AppNavigator::muestra(self))
                SnackBar::showMessage(self, compartir ? QStringLiteral("No se pudo compartir el estudio.")
                                                      : QStringLiteral("No se pudo imprimir el estudio."));
        }
    });
}
