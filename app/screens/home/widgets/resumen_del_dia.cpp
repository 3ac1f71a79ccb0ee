#include "screens/home/widgets/resumen_del_dia.h"

#include "core/clock.h"
#include "core/formato.h"
#include "core/theme/app_theme.h"
#include "providers/auth_providers.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

ResumenDelDia::ResumenDelDia(bool ancho, QWidget *parent)
    : QWidget(parent), ancho_(ancho), saludo_(new QLabel), fecha_(new QLabel)
{
    setObjectName(QStringLiteral("resumenDelDia"));
    saludo_->setObjectName(QStringLiteral("resumenSaludo"));
    AppTheme::setRole(saludo_, TextRole::Title);
    fecha_->setObjectName(QStringLiteral("resumenFecha"));
    AppTheme::setRole(fecha_, TextRole::Caption);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(2);
    columna->addWidget(saludo_);
    columna->addWidget(fecha_);
    if (state::Container *contenedor = state::Container::current()) {
        sesion_ = state::watch(this, *contenedor, authControllerProvider,
                               [this](const AuthState &s) { mostrar(s.valueOr(std::nullopt)); });
    } else {
        mostrar(std::nullopt);
    }
}

void ResumenDelDia::setAncho(bool ancho)
{
    ancho_ = ancho;
}

QString ResumenDelDia::textoSaludo() const
{
    return saludo_->text();
}

QString ResumenDelDia::textoFecha() const
{
    return fecha_->text();
}

QString ResumenDelDia::saludoPara(const QDateTime &ahora, const std::optional<UserModel> &usuario)
{
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    const QString primerNombre
            = usuario ? usuario->name.trimmed().split(blancos, Qt::SkipEmptyParts).value(0) : QString();
    const QString texto = saludo(ahora);
    return primerNombre.isEmpty() ? texto : QString(texto + QStringLiteral(", ") + primerNombre);
}

void ResumenDelDia::mostrar(const std::optional<UserModel> &usuario)
{
    const QDateTime ahora = appClock().now();
    saludo_->setText(saludoPara(ahora, usuario));
    fecha_->setText(fechaLarga(ahora));
}
