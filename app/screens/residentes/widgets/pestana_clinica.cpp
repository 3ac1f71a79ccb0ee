/*
 * Lays out a clinical tab and puts off its data request until the tab is first shown.
 * listarTarjetas() in the header builds the list through prepararTarjetas() and stores the read in
 * leer_; showEvent(), or listarTarjetas() itself when the tab is already visible, then runs it
 * through empezar().
 */
#include "screens/residentes/widgets/pestana_clinica.h"

#include "core/theme/app_theme.h"
#include "core/errors.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/widgets/snack_bar.h"
#include "core/theme/app_colors.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_lista.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PestanaClinica::PestanaClinica(const QString &residenteId, int anchoMaximo, QWidget *parent)
    : QWidget(parent), residenteId_(residenteId)
{
    auto *marco = new QVBoxLayout(this);
    marco->setContentsMargins(0, 0, 0, 0);
    auto *columna = new ColumnaCentrada(
            anchoMaximo, {.margenes = QMargins(16, 16, 16, 24), .desplazable = true, .vertical = VerticalColumna::Arriba});
    marco->addWidget(columna);
    columna_ = columna->column();
    columna_->setSpacing(12);
}

// Reads the rows back through the model's card role, so the result follows the model's current
// content and not what happens to be painted. Before a list exists it is empty.
QList<DatosTarjeta> PestanaClinica::tarjetas() const
{
    QList<DatosTarjeta> out;
    if (!listaTarjetas_)
        return out;
    const QAbstractItemModel *modelo = listaTarjetas_->vista()->model();
    for (int i = 0; i < modelo->rowCount(); ++i)
        out << modelo->index(i, 0).data(roles::RolTarjeta).value<DatosTarjeta>();
    return out;
}

// The view is appended to the column, so whatever the tab added earlier stays above it. It must
// run before leer_, which uses vista_.
void PestanaClinica::prepararTarjetas(const QString &textoError, const QString &textoVacio, QAbstractItemModel *modelo)
{
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    tarjetas->setAjustada(true);
    tarjetas->setModel(modelo);
    listaTarjetas_ = new VistaLista(tarjetas);
    listaTarjetas_->setObjectName(QStringLiteral("listaClinica"));
    listaTarjetas_->setTextoVacio(textoVacio);
    vista_ = new VistaAsincrona(listaTarjetas_, textoError);
    vista_->setCargando(cargandoCentrado(24));
    columna_->addWidget(vista_);
}

// Show events come again each time the tab returns to the screen; empezar() makes the later ones
// do nothing.
void PestanaClinica::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    empezar();
}

void PestanaClinica::empezar()
{
    if (!leer_)
        return;
    // The stored read is taken out and cleared before it is called, so a show event arriving
    // during the call cannot start it twice. The explicit null is needed because a moved-from
    // std::function has an unspecified state.
    const std::function<void()> leer = std::move(leer_);
    leer_ = nullptr;
    leer();
}

QWidget *PestanaClinica::encabezado(const QString &titulo, QWidget *boton)
{
    auto *fila = new QWidget;
    fila->setObjectName(QStringLiteral("encabezadoPestana"));
    auto *l = new QHBoxLayout(fila);
    l->setContentsMargins(0, 0, 0, 4);
    auto *t = new QLabel(titulo);
    t->setObjectName(QStringLiteral("tituloPestana"));
    AppTheme::darRol(t, QStringLiteral("tituloDialogo"));
    l->addWidget(t, 1);
    if (boton)
        l->addWidget(boton);
    return fila;
}

QPushButton *PestanaClinica::boton(const QString &texto, const QString &icono, const char *nombre, bool relleno)
{
    auto *b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nombre));
    b->setProperty("class", relleno ? QStringLiteral("primary") : QStringLiteral("text"));
    // The icon is white on the filled button and purple on the text one.
    b->setIcon(QIcon(iconoPixmap(icono, relleno ? QColor(Qt::white) : QColor::fromRgba(AppColors::purple), 18, 2.0)));
    return b;
}

bool PestanaClinica::muestra() const
{
    return AppNavigator::muestra(this);
}
