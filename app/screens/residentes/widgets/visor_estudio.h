#pragma once
// The page that shows one downloaded study: a PDF in a document viewer with "Imprimir" and
// "Compartir" (each where the platform offers it), anything else as an image that can be panned
// and zoomed up to six times. The page keeps the bytes it was given; closing it changes nothing.

#include "core/widgets/app_scaffold.h"
#include "models/quelvara_model.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QWidget>

class QPdfDocument;
class QPdfView;

// An image, centred and fitted to the view, that the wheel zooms (around the pointer) from its
// fitted size up to six times it and a drag pans; a double click fits it again. An image that
// cannot be decoded shows a note in its place.
class VisorImagen : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kEscalaMaxima = 6.0;

    explicit VisorImagen(const QByteArray &bytes, QWidget *parent = nullptr);

    bool valida() const { return !imagen_.isNull(); }
    // 1 = fitted to the view.
    qreal escala() const { return escala_; }
    // Clamped to 1..6; `centro` (in the widget) stays under the pointer.
    void setEscala(qreal escala, QPointF centro = QPointF(-1, -1));
    QPointF desplazamiento() const { return desplazamiento_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    qreal ajuste() const;
    QRectF destino() const;
    void limitar();

    QImage imagen_;
    qreal escala_ = 1.0;
    QPointF desplazamiento_;
    QPointF arrastre_;
    bool arrastrando_ = false;
};

class VisorEstudio : public AppScaffold
{
    Q_OBJECT
public:
    VisorEstudio(const AdjuntoResModel &adjunto, const QByteArray &bytes, QWidget *parent = nullptr);
    ~VisorEstudio() override;

    static bool esPdf(const AdjuntoResModel &adjunto);
    // Starts reading `bytes` into `documento` (its status tells when it is ready).
    static void cargarPdf(QPdfDocument *documento, const QByteArray &bytes);
    // The name the study is printed or saved under: the last part of its original name (an upload
    // may carry its folder), made a safe file name (nombres_de_archivo.h), "estudio.pdf" when nothing
    // is left.
    static QString nombreDeArchivo(const AdjuntoResModel &adjunto);

    QPdfView *vistaPdf() const { return vistaPdf_; }
    QPdfDocument *documento() const { return documento_; }
    VisorImagen *vistaImagen() const { return vistaImagen_; }

    void imprimir();
    void compartir();

private:
    void entregar(bool compartir);

    AdjuntoResModel adjunto_;
    QByteArray bytes_;
    QPdfDocument *documento_ = nullptr;
    QPdfView *vistaPdf_ = nullptr;
    VisorImagen *vistaImagen_ = nullptr;
};
