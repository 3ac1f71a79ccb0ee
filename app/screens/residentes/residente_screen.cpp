/*
 * Shows a resident's record in tabs and carries out the changes made from it. The record arrives
 * through residenteProvider(id_) and the asynchronous view hands it to dibujar(), which keeps a
 * copy in residente_ and rebuilds the header and the tabs from it. A change asks first where it
 * needs an answer, sends its request through one of three AccionGuardar objects and then has the
 * provider read again, so the page is redrawn from the service's data instead of being patched in
 * place. Actions that need the record's details rely on the copy in residente_ and do nothing
 * before the first one arrives.
 */
#include "screens/residentes/residente_screen.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/form_values.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/platform/app_services.h"
#include "core/state/releer.h"
#include "core/theme/app_colors.h"
#include "core/widgets/accion_confirmada.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/flujo.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/campos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/responsive.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/quelvara_providers.h"
#include "screens/comun/permisos.h"
#include "screens/pantallas.h"
#include "screens/residentes/estudios_residente.h"
#include "screens/residentes/evoluciones.h"
#include "screens/residentes/incidencias_residente.h"
#include "screens/residentes/medicacion_residente.h"
#include "screens/residentes/residente_form_screen.h"
#include "screens/residentes/residentes_screen.h"
#include "screens/residentes/signos_vitales.h"
#include "screens/residentes/widgets/buscadores.h"
#include "screens/residentes/widgets/dialogos_residente.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kRojoResidente = QColor::fromRgba(AppColors::error);
const QString kClinicaResidente = QStringLiteral("ver_historia_clinica");
// Permission behind the edit button, the bed change, discharge and readmission, and the changes to
// contacts.
const QString kEdicion = QStringLiteral("modificar_clientes");

QLabel *tituloSeccion(const QString &texto)
{
    auto *l = new QLabel(texto);
    AppTheme::darRol(l, QStringLiteral("tituloSeccion"));
    return l;
}

QLabel *grisResidente(const QString &texto)
{
    auto *l = new QLabel(texto);
    l->setWordWrap(true);
    l->setProperty("secondary", true);
    return l;
}

// Builds a button with an icon of 18. The colour applies to the icon only, and a "primary" button
// ignores it and uses white.
QPushButton *boton(const QString &texto, const QString &icono, const char *nombre, const QString &clase,
                   QColor color = QColor::fromRgba(AppColors::purple))
{
    auto *b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nombre));
    b->setProperty("class", clase);
    b->setIcon(QIcon(iconoPixmap(icono, clase == QLatin1String("primary") ? QColor(Qt::white) : color, 18)));
    return b;
}

// The value's label belongs to Dato and is reached by its object name; wrapping lets a long text,
// such as the observations, grow downwards instead of widening the card.
Dato *dato(const QString &etiqueta, const std::optional<QString> &valor, const char *nombre)
{
    auto *d = new Dato(etiqueta, valor);
    d->setObjectName(QLatin1String(nombre));
    if (auto *v = d->findChild<QLabel *>(QStringLiteral("datoValor")))
        v->setWordWrap(true);
    return d;
}

// Joins the parts that have text: "Hija", an empty one and "Responsable" give "Hija ·
// Responsable". With nothing to join it returns no value instead of an empty string, so the caller
// can tell the two apart.
std::optional<QString> unir(const QStringList &partes)
{
    QStringList llenas;
    for (const QString &p : partes) {
        if (!p.isEmpty())
            llenas << p;
    }
    if (llenas.isEmpty())
        return std::nullopt;
    return llenas.join(QStringLiteral(" · "));
}

// The state line as the title row shows it on a short window.
QLabel *estadoEnBarra()
{
    auto *l = new QLabel;
    l->setObjectName(QStringLiteral("estadoResidenteBarra"));
    l->setTextFormat(Qt::PlainText);
    AppTheme::darRol(l, QStringLiteral("pequena"));
    l->hide();
    return l;
}

BotonIcono *botonEditar()
{
    auto *b = new BotonIcono(QStringLiteral("edit"), QColor(Qt::white), QStringLiteral("Editar datos"));
    b->setObjectName(QStringLiteral("editarResidente"));
    return b;
}

// Turns "femenino" into "Femenino" for display; the record keeps its lower-case value.
QString primeraMayuscula(const QString &t)
{
    return t.isEmpty() ? t : t.left(1).toUpper() + t.mid(1);
}

// The clinical tab named `clase`, when it is built; each reads its list when first shown.
QWidget *pestanaClinica(QLatin1String clase, const QString &id)
{
    if (clase == QLatin1String("Evoluciones"))
        return new Evoluciones(id);
    if (clase == QLatin1String("CuidadosResidente"))
        return new CuidadosResidente(id);
    if (clase == QLatin1String("IncidenciasResidente"))
        return new IncidenciasResidente(id);
    if (clase == QLatin1String("EstudiosResidente"))
        return new EstudiosResidente(id);
    // No widget for other names; dibujar() then puts an empty page in the tab.
    return nullptr;
}

} // namespace

// A card with an icon, a title and the given widgets in order. Adding them to the layout makes
// them children of the card, so the caller doesn't delete them.
Bloque::Bloque(const QString &titulo, const QString &icono, const QList<QWidget *> &hijos, QWidget *parent)
    : QFrame(parent)
{
    setProperty("card", true);
    setProperty("titulo", titulo);
    setMinimumWidth(280);
    setMaximumWidth(420);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(10);
    auto *fila = new QHBoxLayout;
    auto *i = new QLabel;
    i->setPixmap(iconoPixmap(icono, QColor::fromRgba(AppColors::purple), 20, devicePixelRatioF()));
    fila->addWidget(i);
    auto *t = new QLabel(titulo);
    AppTheme::darRol(t, QStringLiteral("tituloSeccion"));
    fila->addWidget(t, 1);
    col->addLayout(fila);
    for (QWidget *h : hijos)
        col->addWidget(h);
    // Takes the height left over, so the rows stay at the top when the card beside it is taller.
    col->addStretch(1);
}

// Labels of the tabs in order. dibujar() pairs them by position with its list of class names, so a
// tab added, removed or moved here needs the same change there.
QStringList ResidenteScreen::pestanas(bool clinica)
{
    QStringList t {QStringLiteral("Ficha")};
    if (clinica)
        t << QStringLiteral("Medicación") << QStringLiteral("Signos vitales") << QStringLiteral("Evoluciones")
          << QStringLiteral("Cuidados") << QStringLiteral("Incidencias") << QStringLiteral("Estudios");
    return t;
}

// The state label and the edit button are created inside the call to the base constructor, before
// any member of this class exists, which is why the body has to look them up by object name.
ResidenteScreen::ResidenteScreen(const QString &id, QWidget *parent)
    : AppScaffold(QString(), new QWidget, {.acciones = {estadoEnBarra(), botonEditar()}}, parent),
      id_(id)
{
    setObjectName(QStringLiteral("ResidenteScreen"));
    estadoBarra_ = findChild<QLabel *>(QStringLiteral("estadoResidenteBarra"));
    editar_ = findChild<BotonIcono *>(QStringLiteral("editarResidente"));
    // Hidden until dibujar() has a record to edit and has checked the permission.
    editar_->hide();
    connect(editar_, &QToolButton::clicked, this, &ResidenteScreen::editar);

    auto *pagina = new QWidget;
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    encabezado_ = new QWidget;
    encabezado_->setObjectName(QStringLiteral("encabezadoResidente"));
    auto *fila = new QHBoxLayout(encabezado_);
    fila->setContentsMargins(16, 12, 16, 8);
    fila->setSpacing(12);
    // Only a place for the avatar: dibujar() empties and refills it with each record.
    avatarHueco_ = new QVBoxLayout;
    fila->addLayout(avatarHueco_);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    nombre_ = new QLabel;
    nombre_->setObjectName(QStringLiteral("nombreResidente"));
    AppTheme::darRol(nombre_, QStringLiteral("tituloFicha"));
    estado_ = grisResidente(QString());
    estado_->setObjectName(QStringLiteral("estadoResidente"));
    textos->addWidget(nombre_);
    textos->addWidget(estado_);
    fila->addLayout(textos, 1);
    col->addWidget(encabezado_);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("pestanasResidente"));
    tabs_->setUsesScrollButtons(true);
    tabs_->setDocumentMode(true);
    col->addWidget(tabs_, 1);

    // The changes of the Ficha: a refusal says the service's message (after the action's own words
    // for a discharge and a readmission); without a reply the record is read again.
    const auto accion = [this](const QString &prefijo) {
        auto *a = new AccionGuardar(this, AccionGuardar::Ocupado(), {});
        a->fallo(prefijo).sinRespuesta(state::releer(residenteProvider(id_)));
        return a;
    };
    // One object for each kind of message: cambio_, used for the bed, contacts and diagnoses, adds
    // no words before the service's message, while the other two do.
    cambio_ = accion(QString());
    egreso_ = accion(QStringLiteral("No se pudo registrar el egreso: "));
    reingreso_ = accion(QStringLiteral("No se pudo reingresar: "));

    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar la ficha."));
    // Comes after the header, the tabs and the actions, because dibujar() writes into those
    // widgets and must find them built whenever the record is delivered.
    vista_->mostrar(residenteProvider(id_), [this](const ResidenteModel &r) { dibujar(r); });

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(vista_);
    aplicarAlto();
}

ResidenteScreen::~ResidenteScreen() = default;

void ResidenteScreen::resizeEvent(QResizeEvent *event)
{
    AppScaffold::resizeEvent(event);
    aplicarAlto();
}

void ResidenteScreen::showEvent(QShowEvent *event)
{
    AppScaffold::showEvent(event);
    aplicarAlto();
}

// Chooses where the state is shown. A short window hides the whole header and moves the state to
// the title row; there it also waits for a record, since before that it has no text to show.
void ResidenteScreen::aplicarAlto()
{
    compacta_ = esBaja(this);
    encabezado_->setVisible(!compacta_);
    estadoBarra_->setVisible(compacta_ && residente_.has_value());
}

std::optional<UserModel> ResidenteScreen::usuario() const
{
    return operaciones::usuarioActual();
}

bool ResidenteScreen::puede(const QString &permiso) const
{
    return operaciones::puede(permiso);
}

// Redraws the page from a record. Everything that depends on it or on the user's permissions is
// built again, so the redraw after a change needs no separate update of each widget.
void ResidenteScreen::dibujar(const ResidenteModel &r)
{
    // Stored first: aplicarAlto(), called further down, checks it, and the actions read it.
    residente_ = r;
    const bool clinica = puede(kClinicaResidente);
    editar_->setVisible(puede(kEdicion));
    // The title's label belongs to the scaffold. It was given an empty title because the name
    // isn't known until the record arrives.
    findChild<QLabel *>(QStringLiteral("tituloPagina"))->setText(r.nombre);

    // takeAt() hands over the layout item but doesn't delete the widget in it, so both are deleted
    // here; without that, old avatars would stay on the page. It gives null once the layout is
    // empty.
    while (QLayoutItem *item = avatarHueco_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    avatarHueco_->addWidget(new AvatarResidente(r.nombre, 18, r.egresado()));
    nombre_->setText(r.nombre);
    if (r.egresado())
        estado_->setText(QStringLiteral("Egresado · ") + etiquetaMotivo(r.motivoEgreso));
    else
        estado_->setText(r.cama && !r.cama->isEmpty() ? *r.cama : QStringLiteral("Sin cama asignada"));
    estadoBarra_->setText(estado_->text());
    // Called again now that residente_ is set: on a short window this is what makes the state
    // appear in the title row with the first record.
    aplicarAlto();

    // Remembered before the tabs are emptied, to return the user to the same one after a redraw.
    // It is -1 on the first drawing, when there are no tabs yet.
    const int actual = tabs_->currentIndex();
    while (tabs_->count() > 0) {
        QWidget *w = tabs_->widget(0);
        // removeTab() leaves the page widget alive, so it has to be deleted separately. Deleting
        // it later lets a handler of that page finish if the redraw began inside it.
        tabs_->removeTab(0);
        w->deleteLater();
    }
    const QStringList nombres = pestanas(clinica);
    tabs_->addTab(ficha(r), nombres.first());
    // Class names of the clinical tabs, without the Ficha, so the tab at i uses entry i - 1:
    // "Cuidados" is at 4 and takes entry 3, "CuidadosResidente". Without the clinical permission
    // there is just one label and the loop below doesn't run.
    static const char *const clases[] = {"MedicacionResidente", "SignosVitales", "Evoluciones",
                                         "CuidadosResidente", "IncidenciasResidente", "EstudiosResidente"};
    for (int i = 1; i < nombres.size(); ++i) {
        // The first two are built here instead of in pestanaClinica(); the medication tab also
        // needs to be told whether the resident is still in the residence.
        if (i == 1) {
            tabs_->addTab(new MedicacionResidente(id_, !r.egresado()), nombres.at(i));
            continue;
        }
        if (i == 2) {
            tabs_->addTab(new SignosVitales(id_), nombres.at(i));
            continue;
        }
        auto *vacia = pestanaClinica(QLatin1String(clases[i - 1]), id_);
        if (!vacia) {
            vacia = new QWidget;
            vacia->setObjectName(QLatin1String(clases[i - 1]));
        }
        tabs_->addTab(vacia, nombres.at(i));
    }
    // The old index may no longer exist: if tab 4 was open and the clinical tabs are gone, only
    // one remains and the Ficha stays selected.
    if (actual >= 0 && actual < tabs_->count())
        tabs_->setCurrentIndex(actual);
}

// Builds the first tab: allergies, the two cards, the action buttons, contacts and diagnoses.
// Clinical data depends on the record's own veClinica, whereas the buttons depend on the user's
// edit permission.
QWidget *ResidenteScreen::ficha(const ResidenteModel &r)
{
    const bool edicion = puede(kEdicion);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("fichaResidente"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *contenido = new QWidget;
    // The column takes the window's width up to 900 and is centred on a wider one: the gaps at
    // either side only take what the column leaves.
    auto *centro = new QHBoxLayout(contenido);
    centro->setContentsMargins(0, 0, 0, 0);
    centro->setSpacing(0);
    auto *columnaW = new QWidget;
    columnaW->setObjectName(QStringLiteral("columnaFicha"));
    columnaW->setMaximumWidth(900);
    centro->addStretch(1);
    // On a window of 1300 the column stops at 900 and each gap takes 200. At 800 the shares of 1,
    // 1000 and 1 leave each gap less than a pixel.
    centro->addWidget(columnaW, 1000);
    centro->addStretch(1);
    auto *col = new QVBoxLayout(columnaW);
    col->setContentsMargins(16, 16, 16, 24);
    col->setSpacing(16);

    if (r.veClinica && r.alergias && !r.alergias->isEmpty()) {
        auto *banner = new QFrame;
        banner->setObjectName(QStringLiteral("bannerAlergias"));
        AppTheme::darRol(banner, QStringLiteral("banner"), QStringLiteral("error"));
        auto *f = new QHBoxLayout(banner);
        auto *i = new QLabel;
        i->setPixmap(iconoPixmap(QStringLiteral("report"), kRojoResidente, 22, devicePixelRatioF()));
        f->addWidget(i);
        auto *t = new QLabel(QStringLiteral("Alergias: ") + *r.alergias);
        t->setObjectName(QStringLiteral("textoAlergias"));
        t->setWordWrap(true);
        // Shows the typed text literally; with automatic detection a text that looks like markup
        // would be rendered as such.
        t->setTextFormat(Qt::PlainText);
        f->addWidget(t, 1);
        col->addWidget(banner);
    }

    // The age is added in brackets only when the record brings it; it isn't worked out from the
    // date here. An age without a birth date isn't shown.
    std::optional<QString> nacimiento;
    if (r.fechaNacimiento) {
        nacimiento = fechaCorta(*r.fechaNacimiento);
        if (r.edad)
            *nacimiento += QStringLiteral(" (") + QString::number(*r.edad) + QStringLiteral(" años)");
    }
    // The health cover row joins the insurer and the member number, the latter with "N° " in front
    // only when there is one, and has no value when both are missing.
    auto *personales = new Bloque(
            QStringLiteral("Datos personales"), QStringLiteral("person"),
            {dato(QStringLiteral("DNI"), r.dni, "datoDni"),
             dato(QStringLiteral("Fecha de nacimiento"), nacimiento, "datoNacimiento"),
             dato(QStringLiteral("Sexo"), r.sexo ? std::optional(primeraMayuscula(*r.sexo)) : std::nullopt, "datoSexo"),
             dato(QStringLiteral("Teléfono"), r.telefono, "datoTelefono"),
             dato(QStringLiteral("Obra social"),
                  unir({r.obraSocial.value_or(QString()),
                        r.nroAfiliado && !r.nroAfiliado->isEmpty() ? QStringLiteral("N° ") + *r.nroAfiliado : QString()}),
                  "datoObraSocial")});
    QList<QWidget *> enResidencia {
            dato(QStringLiteral("Ingreso"), r.fechaIngreso ? std::optional(fechaCorta(*r.fechaIngreso)) : std::nullopt,
                 "datoIngreso")};
    // A discharged resident shows date and reason in the place where the others show their bed.
    // Reading egresoAt directly relies on egresado() being true only when that date is present.
    if (r.egresado())
        enResidencia << dato(QStringLiteral("Egreso"),
                             fechaCorta(*r.egresoAt) + QStringLiteral(" · ") + etiquetaMotivo(r.motivoEgreso),
                             "datoEgreso");
    else
        enResidencia << dato(QStringLiteral("Cama"), r.cama && !r.cama->isEmpty() ? *r.cama : QStringLiteral("Sin asignar"),
                             "datoCama");
    enResidencia << dato(QStringLiteral("Movilidad"), r.movilidad, "datoMovilidad")
                 << dato(QStringLiteral("Dieta"), r.dieta, "datoDieta");
    // Added between diet and observations only when the record allows clinical data, so without it
    // the row is absent instead of looking empty.
    if (r.veClinica)
        enResidencia << dato(QStringLiteral("Médico de cabecera"), r.medicoCabecera, "datoMedico");
    enResidencia << dato(QStringLiteral("Observaciones"), r.observaciones, "datoObservaciones");
    auto *residencia = new Bloque(QStringLiteral("En la residencia"), QStringLiteral("home"), enResidencia);
    // Side by side while each card has 300 px, one under the other on a narrower window.
    auto *bloques = new FilaPlegable(300, 16);
    bloques->setObjectName(QStringLiteral("bloquesFicha"));
    bloques->agregar(personales);
    bloques->agregar(residencia);
    col->addWidget(bloques);

    // The buttons wrap onto a new line when the window is narrow.
    auto *acciones = new Flujo(8);
    auto *cuenta = boton(QStringLiteral("Cuotas y cuenta corriente"), QStringLiteral("point_of_sale"), "botonCuenta",
                         QStringLiteral("outlined"));
    connect(cuenta, &QPushButton::clicked, this, &ResidenteScreen::abrirCuenta);
    acciones->addWidget(cuenta);
    // With the edit permission, a resident still in the residence gets the bed change and the
    // discharge, and a discharged one only the readmission. Without it, just the account button
    // remains.
    if (edicion && !r.egresado()) {
        auto *cama = boton(QStringLiteral("Cambiar cama"), QStringLiteral("bed"), "botonCambiarCama",
                           QStringLiteral("outlined"));
        connect(cama, &QPushButton::clicked, this, &ResidenteScreen::cambiarCama);
        auto *egreso = boton(QStringLiteral("Registrar egreso"), QStringLiteral("logout"), "botonEgreso",
                             QStringLiteral("outlined"), kRojoResidente);
        AppTheme::darRol(egreso, {}, QStringLiteral("error"));
        connect(egreso, &QPushButton::clicked, this, &ResidenteScreen::egresar);
        acciones->addWidget(cama);
        acciones->addWidget(egreso);
    } else if (edicion) {
        auto *reingreso = boton(QStringLiteral("Reingresar"), QStringLiteral("arrow_forward"), "botonReingresar",
                                QStringLiteral("primary"));
        connect(reingreso, &QPushButton::clicked, this, &ResidenteScreen::reingresar);
        acciones->addWidget(reingreso);
    }
    col->addLayout(acciones);

    col->addWidget(contactos(r));
    if (r.veClinica)
        col->addWidget(diagnosticos(r));
    col->addStretch(1);
    // Set once the content has its layout and children, as QScrollArea expects; from here on the
    // scroll area owns it.
    scroll->setWidget(contenido);
    return scroll;
}

namespace {

// What a contact's row offers, in order: a call and a WhatsApp message with a phone, "Quitar" and
// "Editar" to whoever edits.
QStringList accionesContacto(const ContactoModel &c, bool edicion)
{
    QStringList a;
    // Positions shift with what the contact has: with a phone, index 0 is "llamar"; without one
    // and with editing allowed, index 0 is "quitar". An index therefore means something only
    // together with the same contact and the same permission.
    if (c.telefono && !c.telefono->isEmpty())
        a << QStringLiteral("llamar") << QStringLiteral("whatsapp");
    if (edicion)
        a << QStringLiteral("quitar") << QStringLiteral("editar");
    return a;
}

// Fills the card of a contact. Its buttons follow accionesContacto() one by one, because the list
// reports a click by position and contactos() looks that position up in the same function.
DatosTarjeta tarjetaContacto(const ContactoModel &c, bool edicion)
{
    DatosTarjeta d;
    d.titulo = c.nombre;
    // Link, phone, email and the mark of the responsible contact, skipping those that are missing;
    // with none of them the subtitle is empty.
    d.subtitulo = unir({c.vinculo.value_or(QString()), c.telefono.value_or(QString()), c.email.value_or(QString()),
                        c.responsable ? QStringLiteral("Responsable") : QString()})
                          .value_or(QString());
    d.icono = c.responsable ? QStringLiteral("star") : QStringLiteral("person");
    d.colorIcono = QColor::fromRgba(c.responsable ? AppColors::coral : AppColors::muted);
    // The name joins the action and the contact, so that equal buttons in different rows can be
    // told apart. The contact is captured by reference, which holds because the lambda is used
    // only inside this function.
    const auto accion = [&c](const QString &icono, const QString &texto) {
        return AccionTarjeta {.icono = icono, .nombre = texto + QStringLiteral(": ") + c.nombre, .texto = texto,
                              .forma = AccionTarjeta::Forma::texto};
    };
    for (const QString &a : accionesContacto(c, edicion)) {
        if (a == QLatin1String("llamar"))
            d.accionesExtra << accion(QStringLiteral("phone"), QStringLiteral("Llamar"));
        else if (a == QLatin1String("whatsapp"))
            d.accionesExtra << accion(QStringLiteral("chat"), QStringLiteral("WhatsApp"));
        else if (a == QLatin1String("quitar"))
            d.accionesExtra << accion(QStringLiteral("delete_outline"), QStringLiteral("Quitar"));
        else
            d.accionesExtra << accion({}, QStringLiteral("Editar"));
    }
    d.anchoAccionesEnLinea = 640; // narrower, the actions go under the texts
    return d;
}

// The code has its own place in the card and is left empty for a diagnosis without one. The only
// action is removal, so the list's plain action signal is enough and no position has to be looked
// up.
DatosTarjeta tarjetaDiagnostico(const DiagnosticoModel &d)
{
    DatosTarjeta t;
    t.codigo = d.cie10.value_or(QString());
    t.titulo = d.descripcion;
    t.accion = QStringLiteral("delete_outline");
    t.nombreAccion = QStringLiteral("Quitar diagnóstico: ") + d.descripcion;
    return t;
}

// A short list inside the record's page: as high as its rows.
template<typename T>
VistaLista *listaEnPagina(ModeloLista<T> *modelo, DelegadoTarjeta::Estilo estilo, const char *nombre)
{
    auto *tarjetas = new ListaTarjetas(estilo);
    tarjetas->setObjectName(QLatin1String(nombre));
    tarjetas->setAjustada(true);
    tarjetas->setModel(modelo);
    return new VistaLista(tarjetas);
}

} // namespace

// Builds the contacts section with the list, or a line of text when there are none. The edit
// permission is read once and shared by the cards and the click handler, so both work out the same
// actions.
QWidget *ResidenteScreen::contactos(const ResidenteModel &r)
{
    const bool edicion = puede(kEdicion);
    auto *seccion = new QWidget;
    seccion->setObjectName(QStringLiteral("contactosResidente"));
    auto *col = new QVBoxLayout(seccion);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto *cabecera = new QHBoxLayout;
    cabecera->addWidget(tituloSeccion(QStringLiteral("Familia y contactos")), 1);
    if (edicion) {
        auto *agregar = boton(QStringLiteral("Agregar"), QStringLiteral("person_add"), "agregarContacto",
                              QStringLiteral("text"));
        connect(agregar, &QPushButton::clicked, this, [this]() { editarContacto(std::nullopt); });
        cabecera->addWidget(agregar);
    }
    col->addLayout(cabecera);
    if (r.contactos.isEmpty()) {
        col->addWidget(grisResidente(QStringLiteral("Sin contactos cargados.")));
        return seccion;
    }
    // The model belongs to the section, like the list that shows it, so both go when the tab is
    // rebuilt.
    auto *modelo = new ModeloLista<ContactoModel>([](const ContactoModel &c) { return c.id; },
                                                  [edicion](const ContactoModel &c) { return tarjetaContacto(c, edicion); },
                                                  seccion);
    modelo->setFilas(r.contactos);
    VistaLista *lista = listaEnPagina(modelo, DelegadoTarjeta::Estilo::tarjeta, "contactos");
    connect(lista, &VistaLista::accionExtra, this, [this, modelo, edicion](int fila, int indice) {
        // The signal brings only a row number, so it is checked against the rows the model has
        // now.
        if (fila < 0 || fila >= modelo->rowCount())
            return;
        // A copy, since the change that follows ends in a redraw that deletes this model and its
        // rows.
        const ContactoModel c = modelo->fila(fila);
        // value() gives an empty string for a position outside the list, and none of the branches
        // below acts on it.
        const QString accion = accionesContacto(c, edicion).value(indice);
        if (accion == QLatin1String("quitar")) {
            quitarContacto(c);
        } else if (accion == QLatin1String("editar")) {
            editarContacto(c);
        } else if (!accion.isEmpty() && c.telefono) {
            // What is left here is a call or a message, both made from the phone; only the form of
            // the address differs.
            const QString direccion = accion == QLatin1String("llamar") ? direccionTelefono(*c.telefono)
                                                                        : direccionWhatsapp(*c.telefono);
            // Captures just the address, by value, so opening it doesn't depend on the page or the
            // contact still being there.
            launch(nullptr, [direccion]() -> QCoro::Task<> {
                QCoro::Task<bool> abrir = appservices::urlLauncher().open(direccion);
                co_await std::move(abrir);
            });
        }
    });
    col->addWidget(lista);
    return seccion;
}

// Builds the section of diagnoses: the add button is there even when the list is empty, and each
// row can be removed.
QWidget *ResidenteScreen::diagnosticos(const ResidenteModel &r)
{
    // Shown only for a resident whose clinical data the user sees: whoever sees it adds and removes.
    auto *seccion = new QWidget;
    seccion->setObjectName(QStringLiteral("diagnosticosResidente"));
    auto *col = new QVBoxLayout(seccion);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto *cabecera = new QHBoxLayout;
    cabecera->addWidget(tituloSeccion(QStringLiteral("Diagnósticos (CIE-10)")), 1);
    auto *agregar = boton(QStringLiteral("Agregar"), QStringLiteral("add"), "agregarDiagnostico", QStringLiteral("text"));
    connect(agregar, &QPushButton::clicked, this, &ResidenteScreen::agregarDiagnostico);
    cabecera->addWidget(agregar);
    col->addLayout(cabecera);
    if (r.diagnosticos.isEmpty()) {
        col->addWidget(grisResidente(QStringLiteral("Sin diagnósticos cargados.")));
        return seccion;
    }
    auto *modelo = new ModeloLista<DiagnosticoModel>([](const DiagnosticoModel &d) { return d.id; }, &tarjetaDiagnostico,
                                                     seccion);
    modelo->setFilas(r.diagnosticos);
    VistaLista *lista = listaEnPagina(modelo, DelegadoTarjeta::Estilo::fila, "diagnosticos");
    // Here too the row is checked before it is used to fetch the diagnosis.
    connect(lista, &VistaLista::accion, this, [this, modelo](int fila) {
        if (fila >= 0 && fila < modelo->rowCount())
            quitarDiagnostico(modelo->fila(fila));
    });
    col->addWidget(lista);
    return seccion;
}

// Marks the record as out of date so that it is read again; the redraw then comes through
// dibujar(). Without a container there is nothing to refresh.
void ResidenteScreen::releer()
{
    if (state::Container *c = state::Container::current())
        c->invalidate(residenteProvider(id_));
}

// Common path of the changes that need an answer first: pregunta gives the answer, or no value
// when there is none to act on, and pedido turns that answer into a request. The record is read
// again only after the request has ended well, because an exception from it leaves the coroutine
// before that line and reaches the action.
template<typename R>
void ResidenteScreen::preguntarYCambiar(AccionGuardar *accion, std::function<QCoro::Task<std::optional<R>>()> pregunta,
                                        std::function<QCoro::Task<>(R)> pedido)
{
    // Prepared before the question is asked, so the end of the request uses this function and not
    // a pointer to the screen, which may have been closed by then.
    const std::function<void()> releer = state::releer(residenteProvider(id_));
    accion->preguntarYEjecutar<R>(std::move(pregunta),
                                  [pedido = std::move(pedido), releer](R respuesta) -> QCoro::Task<QVariant> {
                                      QCoro::Task<> envio = pedido(std::move(respuesta));
                                      co_await std::move(envio);
                                      releer();
                                      co_return QVariant();
                                  });
}

// The same path for removals, where the answer is just yes or no. The caller supplies the question
// and the request; the record is read again once the request has ended without an exception.
void ResidenteScreen::quitarTrasPreguntar(const QString &titulo, const QString &texto,
                                          std::function<QCoro::Task<>()> pedido)
{
    QPointer<ResidenteScreen> self(this);
    const std::function<void()> releer = state::releer(residenteProvider(id_));
    confirmarYEjecutar(
            cambio_, [self, titulo, texto]() { return confirmar(self, titulo, texto, QStringLiteral("Quitar")); },
            [pedido = std::move(pedido), releer]() -> QCoro::Task<QVariant> {
                QCoro::Task<> envio = pedido();
                co_await std::move(envio);
                releer();
                co_return QVariant();
            });
}

// Reads the beds, offers them in a dialog and sends the choice.
void ResidenteScreen::cambiarCama()
{
    if (!residente_)
        return;
    const bool tieneCama = residente_->camaId.has_value();
    const QString id = id_;
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    QPointer<ResidenteScreen> self(this);
    // The answer is the bed chosen, or none to leave the resident without one.
    preguntarYCambiar<std::optional<QString>>(
            cambio_,
            [self, repo, tieneCama]() -> QCoro::Task<std::optional<std::optional<QString>>> {
                MapaCamasModel mapa;
                try {
                    // Asked of the repository at this moment, not taken from a stored value, so
                    // the dialog starts from the beds as they are now.
                    mapa = co_await repo->habitaciones();
                } catch (const RequestError &) {
                    co_return std::nullopt; // no map: no dialog
                }
                // The user may have closed this page or gone to another while the beds were being
                // read; the dialog opens only if the page is still the one shown.
                if (!self || !AppNavigator::muestra(self))
                    co_return std::nullopt;
                QCoro::Task<std::optional<std::optional<QString>>> dialogo = CamaDialog::pedir(self, mapa, tieneCama);
                co_return co_await std::move(dialogo);
            },
            [repo, id](std::optional<QString> cama) { return repo->asignarCama(id, cama); });
}

// Asks for date and reason and sends both. It goes through egreso_, so a refusal is introduced as
// a failed discharge.
void ResidenteScreen::egresar()
{
    const QString id = id_;
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    QPointer<ResidenteScreen> self(this);
    preguntarYCambiar<EgresoDialog::Egreso>(
            egreso_, [self]() { return EgresoDialog::pedir(self); },
            [repo, id](EgresoDialog::Egreso e) { return repo->egreso(id, e.fecha, e.motivo); });
}

// Has no question to ask, so it runs the request directly instead of going through
// preguntarYCambiar(). The record is read again after it, which swaps the readmission button for
// the bed and discharge ones.
void ResidenteScreen::reingresar()
{
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    const QString id = id_;
    const std::function<void()> releer = state::releer(residenteProvider(id_));
    reingreso_->ejecutar([repo, id, releer]() -> QCoro::Task<> {
        co_await repo->reingreso(id);
        releer();
    });
}

// Serves both adding and editing: no contact means a new one, and the same dialog and path are
// used for the two.
void ResidenteScreen::editarContacto(std::optional<ContactoModel> contacto)
{
    if (!residente_)
        return;
    // Tells the dialog whether the resident has no contacts yet, according to the record on the
    // page.
    const bool primero = residente_->contactos.isEmpty();
    const QString id = id_;
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    QPointer<ResidenteScreen> self(this);
    preguntarYCambiar<CuerpoContacto>(
            cambio_, [self, contacto, primero]() { return ContactoDialog::pedir(self, contacto, primero); },
            [repo, id, contacto](CuerpoContacto c) {
                // An edit is addressed by the contact's own id; a new contact needs the resident's
                // id to hang from.
                return contacto ? repo->editarContacto(contacto->id, c) : repo->crearContacto(id, c);
            });
}

// Only the id goes into the request; the name is used just for the question, so that the user sees
// who is about to be removed.
void ResidenteScreen::quitarContacto(const ContactoModel &contacto)
{
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    const QString contactoId = contacto.id;
    quitarTrasPreguntar(QStringLiteral("¿Quitar a ") + contacto.nombre + QStringLiteral(" de los contactos?"),
                        QStringLiteral("Se borra el contacto de la ficha."),
                        [repo, contactoId]() { return repo->borrarContacto(contactoId); });
}

// The answer is the entry picked in the search, passed whole to the request together with the
// resident's id.
void ResidenteScreen::agregarDiagnostico()
{
    const QString id = id_;
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    QPointer<ResidenteScreen> self(this);
    preguntarYCambiar<Cie10Model>(
            cambio_, [self]() { return BuscadorCie10::pedir(self); },
            [repo, id](Cie10Model m) { return repo->crearDiagnostico(id, m); });
}

void ResidenteScreen::quitarDiagnostico(const DiagnosticoModel &diagnostico)
{
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    const QString diagnosticoId = diagnostico.id;
    // The question names the diagnosis by code and description, as in "I10 Hipertensión", or by
    // the description alone when the code is missing or empty.
    const QString nombre = diagnostico.cie10 && !diagnostico.cie10->isEmpty()
                                   ? *diagnostico.cie10 + QStringLiteral(" ") + diagnostico.descripcion
                                   : diagnostico.descripcion;
    quitarTrasPreguntar(QStringLiteral("¿Quitar el diagnóstico ") + nombre + QStringLiteral("?"),
                        QStringLiteral("Se borra el diagnóstico de la ficha."),
                        [repo, diagnosticoId]() { return repo->borrarDiagnostico(diagnosticoId); });
}

// Opens the form with a copy of the record on the page and waits for it to close. Nothing opens
// before a record has arrived or outside a navigator.
void ResidenteScreen::editar()
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav || !residente_)
        return;
    QPointer<ResidenteScreen> self(this);
    auto *form = new ResidenteFormScreen(residente_);
    launch(this, [nav = QPointer<AppNavigator>(nav), form, self]() -> QCoro::Task<> {
        QCoro::Task<QVariant> espera = nav->pushForResult(form);
        co_await std::move(espera);
        // The page may have gone while the form was open. The form's result isn't looked at: the
        // record is read again after a save and after a plain return alike.
        if (self)
            self->releer();
    });
}

// The account is opened by the record's clienteId, not by the resident's id_, so it needs the
// record to have arrived.
void ResidenteScreen::abrirCuenta()
{
    if (residente_)
        abrirPantalla(this, QStringLiteral("ClienteDetailScreen"), residente_->clienteId);
}
