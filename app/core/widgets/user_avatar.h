#pragma once
// The round picture of a person or a business: the image at its address over a light ground, or,
// without an address, the initials in white on the brand purple. An image that cannot be loaded
// leaves the light ground.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QNetworkReply;

class UserAvatar : public QWidget
{
    Q_OBJECT
public:
    UserAvatar(const QString &nombre, const std::optional<QString> &imagenUrl, int radio,
               QWidget *parent = nullptr);
    ~UserAvatar() override;

    // "ML" for " maría  del carmen lópez ", "A" for "ana", "?" for a blank name.
    static QString iniciales(const QString &nombre);

    // Shows another person or business; the same name and address change nothing.
    void mostrar(const QString &nombre, const std::optional<QString> &imagenUrl);

    int radio() const { return radio_; }
    // Whether the circle shows (or waits for) an image instead of the initials.
    bool conImagen() const { return conImagen_; }
    bool imagenCargada() const { return !imagen_.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void cargar(const QString &url);
    void soltarCarga();

    QString nombre_;
    std::optional<QString> url_;
    bool mostrado_ = false;
    int radio_;
    bool conImagen_;
    QImage imagen_;
    QPointer<QNetworkReply> respuesta_;
};
