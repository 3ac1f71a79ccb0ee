/*
 * Paints a round avatar, either a remote image or bold initials when there is no URL. mostrar()
 * drops the running load, clears the old image and starts the next one, whose callback stores the
 * image and repaints. Until an image arrives, or if none does, the disc stays plain, without
 * initials.
 */
#include "core/widgets/user_avatar.h"

#include "core/formato.h"

#include "core/logging.h"
#include "core/theme/app_colors.h"
#include "core/widgets/imagen_remota.h"

#include <QCache>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

UserAvatar::UserAvatar(const QString &nombre, const std::optional<QString> &imagenUrl, int radio,
                       QWidget *parent)
    : QWidget(parent), radio_(radio), conImagen_(false)
{
    setObjectName(QStringLiteral("userAvatar"));
    setFixedSize(2 * radio, 2 * radio);
    mostrar(nombre, imagenUrl);
}

UserAvatar::~UserAvatar()
{
    soltarCarga();
}

void UserAvatar::soltarCarga()
{
    if (respuesta_) {
        // abort() emits finished() at once, so the connections to this widget are cut first.
        respuesta_->disconnect(this);
        respuesta_->abort();
        respuesta_->deleteLater();
    }
}

void UserAvatar::mostrar(const QString &nombre, const std::optional<QString> &imagenUrl)
{
    // An empty URL counts as none, which selects the initials.
    const std::optional<QString> url = imagenUrl && !imagenUrl->isEmpty() ? imagenUrl : std::nullopt;
    // Repeating the same name and URL keeps the image and any load under way. mostrado_ lets the
    // first call through even with an empty name and no URL, which would equal the initial values.
    if (mostrado_ && nombre == nombre_ && url == url_)
        return;
    mostrado_ = true;
    soltarCarga();
    nombre_ = nombre;
    url_ = url;
    conImagen_ = url.has_value();
    imagen_ = QImage();
    setToolTip(nombre);
    if (url)
        cargar(*url);
    update();
}

QString UserAvatar::iniciales(const QString &nombre)
{
    return ::iniciales(nombre);
}

QSize UserAvatar::sizeHint() const
{
    return QSize(2 * radio_, 2 * radio_);
}

void UserAvatar::cargar(const QString &url)
{
    respuesta_ = cargarImagenRemota(this, url, [this](const QImage &imagen) {
        imagen_ = imagen;
        update();
    });
}

void UserAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circulo(0, 0, 2 * radio_, 2 * radio_);
    QPainterPath forma;
    forma.addEllipse(circulo);
    if (conImagen_) {
        p.fillPath(forma, QColor::fromRgba(AppColors::border));
        if (!imagen_.isNull()) {
            p.setClipPath(forma);
            // Cover the circle, centred, keeping the image's proportions.
            const QSizeF lado = QSizeF(imagen_.size()).scaled(circulo.size(), Qt::KeepAspectRatioByExpanding);
            // With radius 20, a 100x50 image scales to 80x40 and is drawn from x = 20 - 40 = -20;
            // the clip hides what falls outside the circle.
            p.drawImage(QRectF(circulo.center() - QPointF(lado.width() / 2, lado.height() / 2), lado),
                        imagen_);
        }
        return;
    }
    p.fillPath(forma, QColor::fromRgba(AppColors::purple));
    QFont fuente = font();
    fuente.setBold(true);
    // Radius 20 gives 16 pixels; the minimum of 1 is there because setPixelSize() needs a size
    // above zero.
    fuente.setPixelSize(qMax(1, qRound(0.8 * radio_)));
    p.setFont(fuente);
    p.setPen(QColor::fromRgba(AppColors::white));
    p.drawText(circulo, Qt::AlignCenter, iniciales(nombre_));
}
