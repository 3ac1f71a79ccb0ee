#pragma once
// The head of the home's day summary: the greeting for the hour with the user's first name, and
// the long date under it. The residence panel, the main action and the cash-register and notices
// cards are not shown yet.

#include "core/state/state.h"
#include "models/user_model.h"

#include <QWidget>

#include <optional>

class QLabel;

class ResumenDelDia : public QWidget
{
    Q_OBJECT
public:
    explicit ResumenDelDia(bool ancho, QWidget *parent = nullptr);

    bool ancho() const { return ancho_; }
    void setAncho(bool ancho);

    QString textoSaludo() const;
    QString textoFecha() const;

    // "Buen día, Ana": the greeting, then ", " and the first word of the name when there is one.
    static QString saludoPara(const QDateTime &ahora, const std::optional<UserModel> &usuario);

private:
    void mostrar(const std::optional<UserModel> &usuario);

    bool ancho_;
    QLabel *saludo_;
    QLabel *fecha_;
    state::Watch sesion_;
};
