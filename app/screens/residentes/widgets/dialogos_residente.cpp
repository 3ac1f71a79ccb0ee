/*
 * Asks for a bed, a discharge or a contact's details in three modal dialogs; nothing is saved
 * here, the answer goes back to the awaiting caller. Each pedir() builds its dialog, waits in
 * mostrarYEsperar(), reads the answer only if the dialog was accepted and still exists, and then
 * calls deleteLater(). The bed dialog accepts as soon as a row is chosen, while the other two
 * collect values until their filled button is pressed.
 */
#include "screens/residentes/widgets/dialogos_residente.h"

#include "core/theme/app_theme.h"
#include "core/clock.h"
#include "core/form_values.h"
#include "core/theme/app_colors.h"
#include "core/widgets/campos.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_lista.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pairs of key and label, in the order the discharge dialog lists them. "alta" has to stay first:
// that dialog starts with this key as its value, and its combo box starts on the first item.
const QList<QPair<QString, QString>> &motivos()
{
    static const QList<QPair<QString, QString>> tabla {
            {QStringLiteral("alta"), QStringLiteral("Alta")},
            {QStringLiteral("traslado"), QStringLiteral("Traslado")},
            {QStringLiteral("fallecimiento"), QStringLiteral("Fallecimiento")},
    };
    return tabla;
}

QLabel *notaGris(const QString &texto)
{
    auto *l = new QLabel(texto);
    l->setWordWrap(true);
    l->setProperty("secondary", true);
    return l;
}

// "Cancelar" rejects, the filled button accepts and is the default.
void botones(MarcoDialogo *d, const QString &aceptar, const char *nombre)
{
    d->acciones({{QStringLiteral("Cancelar")}, {aceptar, MarcoDialogo::Primaria, nombre}});
}

// Shows `d` window-modal and waits for it; true when accepted. The dialog goes afterwards.
template<typename D>
QCoro::Task<bool> mostrarYEsperar(QPointer<D> d)
{
    const int r = co_await abrirDialogo(d);
    co_return d && r == QDialog::Accepted;
}

} // namespace

QString etiquetaMotivo(const std::optional<QString> &motivo)
{
    for (const auto &[clave, etiqueta] : motivos()) {
        // An empty optional equals no key, so a missing reason ends in the empty string below, as
        // does a key that is not in the table.
        if (motivo == clave)
            return etiqueta;
    }
    return QString();
}

// ---- bed ----

CamaDialog::CamaDialog(const MapaCamasModel &mapa, bool tieneCama, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Elegí la cama"), parent)
{
    setObjectName(QStringLiteral("dialogoCama"));
    QVBoxLayout *col = MarcoDialogo::cuerpo();
    // valores_ and textos_ grow together, and a row's number is the index into both. For a
    // resident with a bed, row 0 is the way out of it, with an empty value, and the free beds
    // start at row 1; otherwise they start at row 0.
    if (tieneCama) {
        valores_ << std::nullopt;
        textos_ << QStringLiteral("Sacarlo de la cama");
    }
    for (const HabitacionModel &h : mapa.data) {
        for (const CamaModel &c : h.camas) {
            // A bed with a resident is taken and is not offered.
            if (c.residenteId)
                continue;
            valores_ << c.id;
            textos_ << h.nombre + QStringLiteral(" · ") + c.nombre;
        }
    }
    // The options as rows: a click or Enter chooses one.
    QList<int> indices;
    // The model holds only these indices; the row function looks up the text and the value. The
    // options do not change after this, so an index also serves as a row's key.
    for (int i = 0; i < textos_.size(); ++i)
        indices << i;
    auto *modelo = new ModeloLista<int>([](int i) { return QString::number(i); },
                                        [this](int i) {
                                            DatosTarjeta d {.titulo = textos_.at(i)};
                                            // Only options with a bed id get the bed icon, which
                                            // sets "Sacarlo de la cama" apart.
                                            if (valores_.at(i)) {
                                                d.icono = QStringLiteral("bed");
                                                d.colorIcono = QColor::fromRgba(AppColors::purple);
                                            }
                                            return d;
                                        },
                                        this);
    modelo->setFilas(indices);
    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setObjectName(QStringLiteral("opcionesCama"));
    filas->setAccessibleName(QStringLiteral("Camas"));
    filas->setAjustada(true);
    filas->setModel(modelo);
    auto *lista = new VistaLista(filas);
    connect(lista, &VistaLista::activada, this, [this](int i) { elegir(i); });
    col->addWidget(lista);
    // Goes by the map's totals, not by the rows added above, so it also holds when there are no
    // beds at all (0 and 0).
    if (mapa.camas == mapa.ocupadas) {
        nota_ = notaGris(QStringLiteral("No hay camas libres. Sumalas en Habitaciones."));
        nota_->setObjectName(QStringLiteral("notaSinCamas"));
        col->addWidget(nota_);
    }
    acciones({{QStringLiteral("Cancelar")}});
    setMinimumWidth(360);
}

QStringList CamaDialog::opciones() const
{
    return textos_;
}

QString CamaDialog::nota() const
{
    return nota_ ? nota_->text() : QString();
}

void CamaDialog::elegir(int opcion)
{
    // The value is the bed's id, or empty for "Sacarlo de la cama". It is set before accept(),
    // since pedir() reads it after the dialog ends.
    eleccion_ = valores_.value(opcion);
    accept();
}

// The nested optional has room for three outcomes: nothing chosen, a choice to leave the bed, and
// the id of a bed. Callers should test the outer level before the inner one.
QCoro::Task<std::optional<std::optional<QString>>> CamaDialog::pedir(QWidget *parent, MapaCamasModel mapa,
                                                                     bool tieneCama)
{
    QPointer<CamaDialog> d = new CamaDialog(mapa, tieneCama, parent ? parent->window() : nullptr);
    const bool ok = co_await mostrarYEsperar(d);
    std::optional<std::optional<QString>> r = ok && d ? d->eleccion_ : std::nullopt;
    if (d)
        d->deleteLater();
    co_return r;
}

// ---- discharge ----

EgresoDialog::EgresoDialog(QDate hoy, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Registrar egreso"), parent), valor_ {hoy, QStringLiteral("alta")}
{
    setObjectName(QStringLiteral("dialogoEgreso"));
    QVBoxLayout *col = cuerpo();

    auto *etiqueta = new QLabel(QStringLiteral("Motivo"));
    etiqueta->setObjectName(QStringLiteral("campoEtiqueta"));
    col->addWidget(etiqueta);
    motivo_ = new QComboBox;
    motivo_->setObjectName(QStringLiteral("motivoEgreso"));
    // The key travels as the item's data, so choosing "Traslado" stores "traslado" in valor_.
    for (const auto &[clave, texto] : motivos())
        motivo_->addItem(texto, clave);
    // activated comes from the user's choice and not from changes made in code, so the starting
    // reason is the one set in the initializer.
    connect(motivo_, &QComboBox::activated, this, [this](int i) {
        const QString clave = motivo_->itemData(i).toString();
        if (!clave.isEmpty())
            valor_.motivo = clave;
    });
    col->addWidget(motivo_);

    // A cleared date keeps the previous one: a discharge always has a date.
    fecha_ = new CampoFecha(
            QStringLiteral("Fecha"), hoy,
            [this](std::optional<QDate> d) {
                // A later date than today is refused as well. Today is read from the clock again
                // here, so a dialog left open past midnight accepts the new day.
                if (d && *d <= appClock().now().date())
                    valor_.fecha = *d;
                // Puts the kept date back in the field, so what is shown and what pedir() returns
                // agree: if the 10th is today and the 12th arrives, the field goes back to the
                // date it had before.
                fecha_->setValor(valor_.fecha);
            },
            std::nullopt, hoy);
    fecha_->setObjectName(QStringLiteral("fechaEgreso"));
    col->addWidget(fecha_);
    col->addWidget(notaGris(QStringLiteral("Se libera la cama y queda en Egresados con toda su historia.")));
    botones(this, QStringLiteral("Registrar egreso"), "confirmarEgreso");
    setMinimumWidth(380);
}

QCoro::Task<std::optional<EgresoDialog::Egreso>> EgresoDialog::pedir(QWidget *parent)
{
    QPointer<EgresoDialog> d = new EgresoDialog(appClock().now().date(), parent ? parent->window() : nullptr);
    const bool ok = co_await mostrarYEsperar(d);
    // Untouched, the dialog gives the day it was opened and "alta".
    std::optional<Egreso> r = ok && d ? std::optional<Egreso>(d->valor_) : std::nullopt;
    if (d)
        d->deleteLater();
    co_return r;
}

// ---- contact ----

ContactoDialog::ContactoDialog(const std::optional<ContactoModel> &contacto, bool primero, QWidget *parent)
    : MarcoDialogo(contacto ? QStringLiteral("Editar familiar") : QStringLiteral("Nuevo familiar"), parent)
{
    setObjectName(QStringLiteral("dialogoContacto"));
    QVBoxLayout *col = MarcoDialogo::cuerpo();
    nombre_ = new CampoTexto(QStringLiteral("Nombre y apellido *"));
    vinculo_ = new CampoTexto(QStringLiteral("Vínculo"));
    telefono_ = new CampoTexto(QStringLiteral("Teléfono"), OpcionesCampoTexto {.teclado = Teclado::Telefono});
    email_ = new CampoTexto(QStringLiteral("Email"), OpcionesCampoTexto {.teclado = Teclado::Email});
    nombre_->setObjectName(QStringLiteral("contactoNombre"));
    vinculo_->setObjectName(QStringLiteral("contactoVinculo"));
    telefono_->setObjectName(QStringLiteral("contactoTelefono"));
    email_->setObjectName(QStringLiteral("contactoEmail"));
    if (contacto) {
        nombre_->setText(contacto->nombre);
        // Details the contact lacks are shown as empty fields.
        vinculo_->setText(contacto->vinculo.value_or(QString()));
        telefono_->setText(contacto->telefono.value_or(QString()));
        email_->setText(contacto->email.value_or(QString()));
    }
    for (CampoTexto *c : {nombre_, vinculo_, telefono_, email_})
        col->addWidget(c);
    responsable_ = new QCheckBox(QStringLiteral("Responsable"));
    responsable_->setObjectName(QStringLiteral("contactoResponsable"));
    // An existing contact keeps its own setting and primero is ignored; a new one starts ticked
    // only when primero is true.
    responsable_->setChecked(contacto ? contacto->responsable : primero);
    col->addWidget(responsable_);
    col->addWidget(notaGris(QStringLiteral("Contacto principal y a quien se le cobra")));
    botones(this, QStringLiteral("Guardar"), "guardarContacto");
    setMinimumWidth(420);
}

CuerpoContacto ContactoDialog::datos() const
{
    // The name is trimmed just as pedir() trims it for its test, so a body that pedir() returns
    // has a name that is not empty.
    return CuerpoContacto {.nombre = nombre_->text().trimmed(),
                           .vinculo = textoONull(vinculo_->text()),
                           .telefono = textoONull(telefono_->text()),
                           .email = textoONull(email_->text()),
                           .responsable = responsable_->isChecked()};
}

QCoro::Task<std::optional<CuerpoContacto>> ContactoDialog::pedir(QWidget *parent,
                                                                  std::optional<ContactoModel> contacto,
                                                                  bool primero)
{
    QPointer<ContactoDialog> d = new ContactoDialog(contacto, primero, parent ? parent->window() : nullptr);
    const bool ok = co_await mostrarYEsperar(d);
    std::optional<CuerpoContacto> r;
    // A name of spaces alone gives none even after "Guardar", so the caller can't tell it from a
    // cancelled dialog. datos() reads the widgets and has to run while the dialog exists.
    if (ok && d && !d->nombre_->text().trimmed().isEmpty())
        r = d->datos();
    if (d)
        d->deleteLater();
    co_return r;
}
