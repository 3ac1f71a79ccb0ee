/*
 * Builds the form that admits or edits a resident and turns what it holds into a request body. The
 * constructor copies dates, sex and bed from the model into members and puts the texts into inputs
 * kept by key; combos and date fields write back to those members, so cuerpoActual() reads two
 * sources, members and inputs. guardar() lets that body check itself first and only then hands the
 * create or update request to AccionGuardar, which the constructor gave the error lines and their
 * controls. The bed combo is refilled from the watched bed map, while the chosen bed lives apart
 * in camaId_, so a refill doesn't lose it.
 */
#include "screens/residentes/residente_form_screen.h"

#include "core/theme/app_theme.h"
#include "core/json/json.h"
#include "core/clock.h"
#include "core/form_values.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "providers/quelvara_providers.h"
#include "core/widgets/lineas_error.h"
#include "screens/comun/permisos.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Keys that have an error line of their own. The same strings index errorLineas_ and the controls
// at the end of the constructor, so a new key also needs its line placed in the layout and a
// control there.
const QStringList kClavesErrorResidenteForm {QStringLiteral("nombre"), QStringLiteral("fecha_nacimiento"),
                                             QStringLiteral("cama_id"), QStringLiteral("contacto.email")};

QLabel *encabezadoResidenteForm(const QString &texto)
{
    auto *l = new QLabel(texto);
    AppTheme::darRol(l, QStringLiteral("tituloSeccion"));
    l->setContentsMargins(0, 12, 0, 4);
    return l;
}

QLabel *nota(const QString &texto)
{
    auto *l = new QLabel(texto);
    l->setWordWrap(true);
    l->setProperty("secondary", true);
    return l;
}

// Value and label of each option: the value goes into the combo's item data and from there into
// the body, the label is only shown.
const QList<QPair<QString, QString>> &sexos()
{
    static const QList<QPair<QString, QString>> t {{QStringLiteral("femenino"), QStringLiteral("Femenino")},
                                                   {QStringLiteral("masculino"), QStringLiteral("Masculino")},
                                                   {QStringLiteral("otro"), QStringLiteral("Otro")}};
    return t;
}

} // namespace

// The title is chosen from the parameter, not from residente_: the base is constructed before the
// members, so the parameter hasn't been moved from yet.
ResidenteFormScreen::ResidenteFormScreen(std::optional<ResidenteModel> residente, QWidget *parent)
    : AppScaffold(residente ? QStringLiteral("Editar residente") : QStringLiteral("Nuevo residente"), new QWidget,
                  {}, parent),
      residente_(std::move(residente))
{
    setObjectName(QStringLiteral("ResidenteFormScreen"));
    // Read once and kept, because cuerpoActual() looks up the clinical inputs by this same flag.
    // Asking again at save time could give another answer and look for inputs that were never
    // built.
    clinica_ = clinica();
    // An empty model stands in for a new resident, so the fields below are filled the same way in
    // both modes.
    const ResidenteModel r = residente_.value_or(ResidenteModel {});
    nacimiento_ = r.fechaNacimiento ? std::optional(r.fechaNacimiento->date()) : std::nullopt;
    // Without an admission date in the model, as for a new resident, the form starts on today's
    // date by the application's clock.
    ingreso_ = r.fechaIngreso ? r.fechaIngreso->date() : appClock().now().date();
    sexo_ = r.sexo;
    camaId_ = r.camaId;

    auto *pagina = new ColumnaCentrada(760, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    auto *outer = new QVBoxLayout(cuerpo());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pagina);
    QVBoxLayout *col = pagina->column();
    col->setSpacing(10);

    // Creates a text input and registers it under its key. cuerpoActual() looks up the same key
    // and uses the pointer directly, so a key has to be spelled alike in both places.
    auto texto = [this](const QString &clave, const QString &etiqueta, const std::optional<QString> &valor,
                        OpcionesCampoTexto opciones = {}) {
        auto *c = new CampoTexto(etiqueta, std::move(opciones));
        c->setObjectName(QStringLiteral("campo_") + clave);
        c->setText(valor.value_or(QString()));
        campos_.insert(clave, c);
        return c;
    };
    // The lines are created ahead of the fields so that each can be placed in the layout right
    // under the one it belongs to.
    for (const QString &clave : kClavesErrorResidenteForm)
        errorLineas_.insert(clave, lineaRoja(QStringLiteral("error_") + clave));

    general_ = lineaRoja(QStringLiteral("errorGeneral"));
    col->addWidget(general_);
    col->addWidget(encabezadoResidenteForm(QStringLiteral("Datos personales")));
    col->addWidget(texto(QStringLiteral("nombre"), QStringLiteral("Nombre y apellido *"), r.nombre));
    col->addWidget(errorLineas_.value(QStringLiteral("nombre")));

    sexoCombo_ = new QComboBox;
    sexoCombo_->setObjectName(QStringLiteral("sexo"));
    // The dash carries an empty string as its data, which the handler below turns into no value.
    sexoCombo_->addItem(QStringLiteral("—"), QString());
    for (const auto &[clave, etiqueta] : sexos())
        sexoCombo_->addItem(etiqueta, clave);
    // A stored value that isn't among the options gives -1 and leaves the combo with nothing
    // selected; sexo_ still holds it.
    sexoCombo_->setCurrentIndex(sexo_ ? sexoCombo_->findData(*sexo_) : 0);
    // The activated signal comes from a choice of the user, not from setCurrentIndex(), so filling
    // the combo from code doesn't write to sexo_.
    connect(sexoCombo_, &QComboBox::activated, this, [this](int i) {
        const QString v = sexoCombo_->itemData(i).toString();
        sexo_ = v.isEmpty() ? std::nullopt : std::optional(v);
    });
    col->addLayout(filaDeDos(texto(QStringLiteral("dni"), QStringLiteral("DNI"), r.dni, {.teclado = Teclado::Numero}),
                        conEtiqueta(QStringLiteral("Sexo"), sexoCombo_)));

    const QDate hoy = appClock().now().date();
    // The callback stores the date for the body and puts it back in the field, so both stay in
    // step. It reads nacimientoCampo_ when it is called, by which time the assignment here is
    // done.
    nacimientoCampo_ = new CampoFecha(
            QStringLiteral("Fecha de nacimiento"), nacimiento_,
            [this](std::optional<QDate> d) {
                nacimiento_ = d;
                nacimientoCampo_->setValor(d);
            },
            QDate(1900, 1, 1), hoy);
    nacimientoCampo_->setObjectName(QStringLiteral("fechaNacimiento"));
    ingresoCampo_ = new CampoFecha(
            QStringLiteral("Fecha de ingreso"), ingreso_,
            [this](std::optional<QDate> d) {
                ingreso_ = d;
                ingresoCampo_->setValor(d);
            },
            QDate(2000, 1, 1));
    ingresoCampo_->setObjectName(QStringLiteral("fechaIngreso"));
    col->addLayout(filaDeDos(nacimientoCampo_, ingresoCampo_));
    col->addWidget(errorLineas_.value(QStringLiteral("fecha_nacimiento")));
    col->addWidget(texto(QStringLiteral("telefono"), QStringLiteral("Teléfono del residente"), r.telefono,
                         {.teclado = Teclado::Telefono}));
    col->addLayout(filaDeDos(texto(QStringLiteral("obra_social"), QStringLiteral("Obra social / prepaga"), r.obraSocial),
                        texto(QStringLiteral("nro_afiliado"), QStringLiteral("N° de afiliado"), r.nroAfiliado)));

    col->addWidget(encabezadoResidenteForm(QStringLiteral("En la residencia")));
    camaCombo_ = new QComboBox;
    camaCombo_->setObjectName(QStringLiteral("cama"));
    // Only a choice of the user changes camaId_. With currentIndexChanged, the clear() and refill
    // in armarCamas() would overwrite the chosen bed.
    connect(camaCombo_, &QComboBox::activated, this, [this](int i) {
        const QString v = camaCombo_->itemData(i).toString();
        camaId_ = v.isEmpty() ? std::nullopt : std::optional(v);
    });
    col->addWidget(conEtiqueta(QStringLiteral("Habitación y cama"), camaCombo_));
    col->addWidget(nota(QStringLiteral("Solo aparecen las camas libres.")));
    col->addWidget(errorLineas_.value(QStringLiteral("cama_id")));
    col->addWidget(texto(QStringLiteral("movilidad"), QStringLiteral("Movilidad"), r.movilidad,
                         {.ayuda = QStringLiteral("Ej.: Independiente, con andador, silla de ruedas, postrado")}));
    col->addWidget(texto(QStringLiteral("dieta"), QStringLiteral("Dieta"), r.dieta,
                         {.ayuda = QStringLiteral("Ej.: Hiposódica, diabética, blanda, procesada")}));
    // These two inputs exist only under clinica_, the same condition cuerpoActual() checks before
    // reading them.
    if (clinica_) {
        col->addWidget(texto(QStringLiteral("medico_cabecera"), QStringLiteral("Médico de cabecera"), r.medicoCabecera));
        col->addWidget(texto(QStringLiteral("alergias"), QStringLiteral("Alergias"), r.alergias, {.lineas = 2}));
    }
    col->addWidget(texto(QStringLiteral("observaciones"), QStringLiteral("Observaciones"), r.observaciones,
                         {.lineas = 3}));

    // The contact's inputs are built only when admitting; cuerpoActual() tests nuevo() too before
    // it reads them.
    if (nuevo()) {
        col->addWidget(encabezadoResidenteForm(QStringLiteral("Familiar responsable")));
        col->addWidget(nota(QStringLiteral("Es el contacto principal y a quien se le cobra la cuota. Podés sumar más "
                                           "familiares después.")));
        col->addWidget(texto(QStringLiteral("contacto.nombre"), QStringLiteral("Nombre y apellido"), std::nullopt));
        col->addLayout(filaDeDos(texto(QStringLiteral("contacto.vinculo"), QStringLiteral("Vínculo"), std::nullopt,
                                  {.ayuda = QStringLiteral("Ej.: Hija")}),
                            texto(QStringLiteral("contacto.telefono"), QStringLiteral("Teléfono"), std::nullopt,
                                  {.teclado = Teclado::Telefono})));
        col->addWidget(texto(QStringLiteral("contacto.email"), QStringLiteral("Email"), std::nullopt,
                             {.teclado = Teclado::Email}));
        col->addWidget(errorLineas_.value(QStringLiteral("contacto.email")));
    } else {
        // No contact on an edit, so no line for its email.
        delete errorLineas_.take(QStringLiteral("contacto.email"));
    }

    boton_ = new PrimaryButton(nuevo() ? QStringLiteral("Dar de alta") : QStringLiteral("Guardar cambios"),
                               [this]() { guardar(); });
    boton_->setObjectName(QStringLiteral("guardarResidente"));
    col->addSpacing(12);
    col->addWidget(boton_);

    guardar_ = new AccionGuardar(this, boton_);
    guardar_->general(enLinea(general_));
    // On an edit the contact's email has no input and its entry here is null. The loop below
    // doesn't reach it, since it walks errorLineas_, which has lost that key by then.
    const QHash<QString, QWidget *> controles {{QStringLiteral("nombre"), campos_.value(QStringLiteral("nombre"))},
                                              {QStringLiteral("fecha_nacimiento"), nacimientoCampo_},
                                              {QStringLiteral("cama_id"), camaCombo_},
                                              {QStringLiteral("contacto.email"), campos_.value(QStringLiteral("contacto.email"))}};
    for (auto it = errorLineas_.cbegin(); it != errorLineas_.cend(); ++it)
        guardar_->campo(it.key(), enLinea(it.value()), controles.value(it.key()));

    // Fills the combo once without a map, so it offers the option of no bed before the map
    // arrives, or when there is no container to watch.
    armarCamas(nullptr);
    if (state::Container *c = state::Container::current()) {
        // A state without a value passes null, which reduces the list to its first item until beds
        // arrive.
        camas_ = state::watch(this, *c, mapaCamasProvider, [this](const state::AsyncValue<MapaCamasModel> &v) {
            armarCamas(v.hasValue() ? &v.value() : nullptr);
        });
    }
}

ResidenteFormScreen::~ResidenteFormScreen() = default;

bool ResidenteFormScreen::clinica() const
{
    return operaciones::puede(QStringLiteral("ver_historia_clinica"));
}

// Gives null for a key that has no input in this mode, such as the contact's on an edit.
CampoTexto *ResidenteFormScreen::campo(const QString &clave) const
{
    return campos_.value(clave);
}

QLabel *ResidenteFormScreen::lineaError(const QString &clave) const
{
    return errorLineas_.value(clave);
}

// Rebuilds the bed list and selects again the bed in camaId_. With one bed free, one taken by
// another resident and one held by the resident being edited, the list has three items: no bed,
// the free one and their own.
void ResidenteFormScreen::armarCamas(const MapaCamasModel *mapa)
{
    camaCombo_->clear();
    camaCombo_->addItem(QStringLiteral("Sin cama por ahora"), QString());
    if (mapa) {
        for (const HabitacionModel &h : mapa->data) {
            for (const CamaModel &c : h.camas) {
                // The resident's own bed counts as taken in the map, so it has to be let in by its
                // id; otherwise an edit couldn't show the present bed.
                if (!c.residenteId || (residente_ && residente_->camaId == c.id))
                    camaCombo_->addItem(h.nombre + QStringLiteral(" · ") + c.nombre, c.id);
            }
        }
    }
    // findData() gives -1 when the chosen bed isn't in the list, as before the map arrives. The
    // first item is shown then, and camaId_ is left alone so that a later refill can find the bed.
    const int i = camaId_ ? camaCombo_->findData(*camaId_) : 0;
    camaCombo_->setCurrentIndex(i < 0 ? 0 : i);
}

// Gathers the body from the inputs and from the members that the combos and date fields keep up to
// date. The name goes as trimmed text, while the other texts pass through textoONull().
CuerpoResidente ResidenteFormScreen::cuerpoActual() const
{
    auto valor = [this](const QString &clave) { return textoONull(campos_.value(clave)->text()); };
    CuerpoResidente c;
    c.nombre = campos_.value(QStringLiteral("nombre"))->text().trimmed();
    c.dni = valor(QStringLiteral("dni"));
    c.telefono = valor(QStringLiteral("telefono"));
    c.fechaNacimiento = nacimiento_;
    c.sexo = sexo_;
    c.obraSocial = valor(QStringLiteral("obra_social"));
    c.nroAfiliado = valor(QStringLiteral("nro_afiliado"));
    c.fechaIngreso = ingreso_;
    c.dieta = valor(QStringLiteral("dieta"));
    c.movilidad = valor(QStringLiteral("movilidad"));
    c.observaciones = valor(QStringLiteral("observaciones"));
    c.camaId = camaId_;
    // Without the permission the clinical part isn't set at all, which differs from sending it
    // with empty values.
    if (clinica_)
        c.clinica = CuerpoResidente::Clinica {valor(QStringLiteral("medico_cabecera")), valor(QStringLiteral("alergias"))};
    if (nuevo()) {
        // The contact's name decides whether there is a contact: without it, a link, phone or
        // email typed alone doesn't go into the body.
        const std::optional<QString> nombre = valor(QStringLiteral("contacto.nombre"));
        if (nombre)
            c.contacto = CuerpoResidente::Contacto {*nombre, valor(QStringLiteral("contacto.vinculo")),
                                                    valor(QStringLiteral("contacto.telefono")),
                                                    valor(QStringLiteral("contacto.email"))};
    }
    return c;
}

// Sends nothing while the body reports errors of its own; those are shown through the same
// AccionGuardar that handles the request.
void ResidenteFormScreen::guardar()
{
    const CuerpoResidente cuerpo = cuerpoActual();
    if (const std::optional<ValidationErrors> errores = cuerpo.errores()) {
        guardar_->mostrarErrores(*errores, false);
        return;
    }
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    // Taken from the model, so its presence chooses between update and create inside the request.
    const std::optional<QString> id = residente_ ? std::optional(residente_->id) : std::nullopt;
    // The request works on copies of the repository, id and body, so it doesn't read the form's
    // widgets once it has started.
    guardar_->ejecutarYCerrar([repo, id, cuerpo]() -> QCoro::Task<QVariant> {
        ResidenteModel guardado;
        if (id)
            guardado = co_await repo->actualizarResidente(*id, cuerpo);
        else
            guardado = co_await repo->crearResidente(cuerpo);
        // The id comes from the service's reply, so an admission also hands back the id of the
        // resident just created.
        co_return QVariant(guardado.id);
    });
}
