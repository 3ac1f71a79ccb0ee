/*
 * Builds the profile page as a column of cards: the user's own, and four more about the business
 * for an administrator. The constructor fills the fields from the session and then watches it to
 * keep the avatars and the e-mail current. A save copies the values it needs into a coroutine and
 * hands it to its AccionGuardar. The name, logo and printer saves of the business end by
 * refreshing the user, which brings the new data back through the session. The Mercado Pago link
 * is read apart, by vistaMp_, and selects one of the two blocks in mp_.
 */
#include "screens/perfil/perfil_screen.h"

#include "core/app_lifecycle.h"
#include "core/async.h"
#include "core/fiscal_printer/fiscal_printer_registry.h"
#include "core/form_values.h"
#include "core/https_address.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/offline/negocio_local.h"
#include "core/platform/app_services.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/spinner.h"
#include "core/widgets/user_avatar.h"
#include "core/widgets/vista_asincrona.h"
#include "providers/auth_providers.h"
#include "providers/database_providers.h"
#include "providers/mercado_pago_providers.h"
#include "providers/tenant_providers.h"
#include "screens/pantallas.h"
#include "screens/perfil/perfil_logging.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

// Half the side of both avatars, the user's and the business's: 36 gives squares of 72.
constexpr int kRadioAvatar = 36;

// A text of the page in a role of the theme.
QLabel *textoPerfil(const QString &text, TextRole rol)
{
    return AppTheme::label(text, rol);
}

// The business avatar with its edit badge: a click runs the action.
class LogoComercio : public QWidget
{
public:
    explicit LogoComercio(std::function<void()> alTocar) : alTocar_(std::move(alTocar))
    {
        setObjectName(QStringLiteral("logoComercio"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(2 * kRadioAvatar, 2 * kRadioAvatar);
    }

protected:
    // The action runs on release and only when the pointer is still inside, so a press can be
    // called off by dragging away before letting go.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            alTocar_();
    }

private:
    std::function<void()> alTocar_;
};

// A panel's column: its pieces top to bottom, 12 apart.
QVBoxLayout *columnaDe(QWidget *panel)
{
    // The margins are zero because the card made by tarjeta already pads its content.
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    return l;
}

// The name becomes the object name. The text is an initial value: nothing here ties the field to
// the user afterwards.
AppTextField *campoDeTexto(const QString &label, const char *name, const QString &text,
                           AppTextField::Options options = {})
{
    auto *field = new AppTextField(label, options);
    field->setObjectName(QLatin1String(name));
    field->setText(text);
    return field;
}

PrimaryButton *botonGuardar(const char *name, std::function<void()> action)
{
    auto *button = new PrimaryButton(QStringLiteral("Guardar"), std::move(action));
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

PerfilScreen::PerfilScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Perfil"), new QWidget, {.seccion = AppSection::perfil}, parent)
{
    setObjectName(QStringLiteral("PerfilScreen"));
    const std::optional<UserModel> user = usuario();
    // The role is read once, here. A later change of session updates texts and avatars but neither
    // adds nor removes cards.
    admin_ = user && user->hasRole(UserModel::kAdminRole);
    // marca_ has to be set before panelImpresora runs, because the list of devices takes its
    // initial selection from it.
    marca_ = user ? user->impresoraFiscalMarca : std::nullopt;

    QWidget *body = cuerpo();
    // The body uses the dark theme, which is why the icons below are drawn in white or in the tone
    // for a dark background.
    AppTheme::dark().applyTo(body);
    auto *pagina = new ColumnaCentrada(480, {.margenes = QMargins(16, 32, 16, 32),
                                             .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pagina);
    // The cards go into this column, and tarjetas later walks it to find them again, so it must be
    // set before the first card is added.
    columna_ = pagina->column();
    columna_->setSpacing(20);

    columna_->addWidget(tarjeta(QStringLiteral("Mi perfil"), panelPerfil(user)));
    // For other users these panels are never built. Code that runs for both kinds of user
    // therefore tests avatarComercio_ or vistaMp_ before using it.
    if (admin_) {
        columna_->addWidget(tarjeta(QStringLiteral("Mi comercio"), panelComercio(user)));
        columna_->addWidget(tarjeta(QStringLiteral("Cobros con tarjeta (Mercado Pago)"), panelMercadoPago()));
        columna_->addWidget(tarjeta(QStringLiteral("Factura electrónica (ARCA)"), panelArca()));
        columna_->addWidget(tarjeta(QStringLiteral("Impresora fiscal"), panelImpresora(user)));
    }

    // The pointer becomes null when the page is destroyed, so a query that starts after that ends
    // without touching it.
    QPointer<PerfilScreen> self(this);
    auto consultar = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->consultarEstadoMercadoPago();
    };
    // The page's refresh reads the Mercado Pago link again and nothing else, so text typed in the
    // fields is left alone.
    setRefresco(consultar);
    // The account is linked in the browser, outside the program. Reading the state again when the
    // application comes back to the front is how the page learns of it.
    connect(&AppLifecycle::instance(), &AppLifecycle::resumed, this, [this, consultar]() {
        if (admin_)
            launch(this, consultar);
    });
    // Watching starts after the panels are built, because onSessionState writes to email_ and
    // avatarUsuario_, which do not exist before. Without a container the page keeps its initial
    // texts.
    if (state::Container::current())
        sesion_ = state::watch(this, authControllerProvider,
                               [this](const AuthState &s) { onSessionState(s); });
}

PerfilScreen::~PerfilScreen() = default;

// The user of the session at this moment, or none when there is no container, when the session has
// no value yet, or when nobody is signed in. Callers do not learn which of these it was.
std::optional<UserModel> PerfilScreen::usuario() const
{
    auto *container = state::Container::current();
    if (!container)
        return std::nullopt;
    const AuthState s = container->read(authControllerProvider);
    return s.hasValue() ? s.value() : std::nullopt;
}

QList<QFrame *> PerfilScreen::tarjetas() const
{
    QList<QFrame *> out;
    for (int i = 0; i < columna_->count(); ++i) {
        // An item that is a spacer or a nested layout has no widget; the cast then gives null and
        // the item is skipped. The cards come out in their order on the page.
        if (auto *f = qobject_cast<QFrame *>(columna_->itemAt(i)->widget()))
            out << f;
    }
    return out;
}

QFrame *PerfilScreen::tarjeta(const QString &titulo, QWidget *contenido)
{
    auto *marco = new QFrame;
    // The cards share this object name, so the "titulo" property is what tells one from another.
    marco->setObjectName(QStringLiteral("tarjetaPerfil"));
    marco->setProperty("titulo", titulo);
    marco->setAttribute(Qt::WA_StyledBackground, true);
    marco->setProperty("card", true);
    marco->setProperty("static", true);
    auto *layout = new QVBoxLayout(marco);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(textoPerfil(titulo, TextRole::Subtitle));
    // Adding the content to the layout makes it a child of the frame, which from then on owns it.
    layout->addWidget(contenido);
    return marco;
}

QWidget *PerfilScreen::panelPerfil(const std::optional<UserModel> &user)
{
    auto *panel = new QWidget;
    QVBoxLayout *l = columnaDe(panel);
    avatarUsuario_ = new UserAvatar(user ? user->name : QString(), user ? user->avatarUrl : std::nullopt,
                                    kRadioAvatar);
    l->addWidget(avatarUsuario_, 0, Qt::AlignHCenter);
    nombreUsuario_ = campoDeTexto(QStringLiteral("Nombre"), "nombreUsuario", user ? user->name : QString());
    l->addWidget(nombreUsuario_);
    email_ = textoPerfil(user ? user->email : QString(), TextRole::Caption);
    email_->setObjectName(QStringLiteral("emailUsuario"));
    l->addWidget(email_);
    // The button is made before guardarUsuario_, yet its action ends up using it. That works
    // because the member is read at the click, when the panel is complete.
    auto *guardar = botonGuardar("guardarNombreUsuario", [this]() { guardarNombreUsuario(); });
    l->addWidget(guardar);
    guardarUsuario_ = new AccionGuardar(this, guardar);
    // "name" is the key of the value being saved, and campo ties that key to the field on the
    // page.
    guardarUsuario_->exito(QStringLiteral("Perfil actualizado"))
            .fallo(QStringLiteral("No se pudo actualizar: "), QStringLiteral("name"))
            .campo(QStringLiteral("name"), nombreUsuario_);
    return panel;
}

QWidget *PerfilScreen::panelComercio(const std::optional<UserModel> &user)
{
    auto *panel = new QWidget;
    QVBoxLayout *l = columnaDe(panel);
    // A user without a business name gives an empty text here, for the avatar as well as for the
    // field.
    const QString nombre = user ? user->nombreComercio.value_or(QString()) : QString();

    logo_ = new LogoComercio([this]() { cambiarLogo(); });
    // The avatar and the badge are children of logo_ placed by hand and not by a layout, because
    // the badge lies over the avatar.
    avatarComercio_ = new UserAvatar(nombre, user ? user->logoUrl : std::nullopt, kRadioAvatar, logo_);
    avatarComercio_->setGeometry(0, 0, 2 * kRadioAvatar, 2 * kRadioAvatar);
    auto *insignia = new QFrame(logo_);
    insignia->setObjectName(QStringLiteral("insigniaLogo"));
    // The badge fills the lower right corner: 72 - 24 = 48, so it runs from 48 to 72 both across
    // and down.
    insignia->setGeometry(2 * kRadioAvatar - 24, 2 * kRadioAvatar - 24, 24, 24);
    insignia->setAttribute(Qt::WA_StyledBackground);
    lapiz_ = new QLabel(insignia);
    lapiz_->setPixmap(
            iconoPixmap(QStringLiteral("edit"), QColor::fromRgba(AppColors::white), 14, devicePixelRatioF()));
    // A 14 wide icon in the 24 wide badge leaves 10, so an offset of 5 centres it. The spinner
    // below takes the same place, and setLogoOcupado shows one or the other.
    lapiz_->setGeometry(5, 5, 14, 14);
    logoSpinner_ = new Spinner(QColor::fromRgba(AppColors::white), 14, 2, insignia);
    logoSpinner_->setGeometry(5, 5, 14, 14);
    logoSpinner_->hide();
    l->addWidget(logo_, 0, Qt::AlignHCenter);
    // The logo has no button to disable, so the list of widgets is empty and the busy state is
    // shown by the badge. For the same reason cambiarLogo asks ocupada before it starts.
    guardarLogo_ = new AccionGuardar(this, [this](bool b) { setLogoOcupado(b); }, {});
    guardarLogo_->exito(QStringLiteral("Logo actualizado"))
            .fallo(QStringLiteral("No se pudo actualizar el logo: "), QStringLiteral("logo"));

    nombreComercio_ = campoDeTexto(QStringLiteral("Nombre del comercio"), "nombreComercio", nombre);
    l->addWidget(nombreComercio_);
    auto *guardar = botonGuardar("guardarNombreComercio", [this]() { guardarNombreComercio(); });
    l->addWidget(guardar);
    guardarComercio_ = new AccionGuardar(this, guardar);
    guardarComercio_->exito(QStringLiteral("Comercio actualizado"))
            .fallo(QStringLiteral("No se pudo actualizar: "), QStringLiteral("nombre_comercio"))
            .campo(QStringLiteral("nombre_comercio"), nombreComercio_);
    return panel;
}

QWidget *PerfilScreen::panelMercadoPago()
{
    mp_ = new QStackedWidget;

    auto *conectado = new QWidget;
    QVBoxLayout *col = columnaDe(conectado);
    auto *fila = new QHBoxLayout;
    auto *check = new QLabel;
    check->setPixmap(
            iconoPixmap(QStringLiteral("check_circle"), AppTheme::tone(Tone::Success, AppTheme::Brightness::Dark), 24, devicePixelRatioF()));
    fila->addWidget(check, 0, Qt::AlignTop);
    fila->addWidget(textoPerfil(QStringLiteral("Tu cuenta de Mercado Pago está conectada — ya podés cobrar "
                                               "con un Point desde Nueva Venta."),
                                TextRole::Body),
                    1);
    col->addLayout(fila);
    desconectar_ = new QPushButton(QStringLiteral("Desconectar"));
    desconectar_->setObjectName(QStringLiteral("desconectarMercadoPago"));
    desconectar_->setProperty("class", QStringLiteral("outlined"));
    connect(desconectar_, &QPushButton::clicked, this, &PerfilScreen::desconectarMercadoPago);
    col->addWidget(desconectar_);

    auto *desconectado = new QWidget;
    QVBoxLayout *dl = columnaDe(desconectado);
    dl->addWidget(textoPerfil(QStringLiteral("Conectá tu cuenta de Mercado Pago para poder cobrar las ventas "
                                             "con un terminal Point."),
                              TextRole::Body));
    conectar_ = new PrimaryButton(QStringLiteral("Conectar Mercado Pago"), [this]() { conectarMercadoPago(); });
    conectar_->setObjectName(QStringLiteral("conectarMercadoPago"));
    dl->addWidget(conectar_);

    // The order is fixed: setEstadoMercadoPago selects index 0 for the linked block and 1 for the
    // other.
    mp_->addWidget(conectado);
    mp_->addWidget(desconectado);

    // One busy flag for both: while either runs, neither button reacts.
    const auto ocupado = [this](bool b) { setMercadoPagoOcupado(b); };
    // Linking and unlinking have separate actions because their messages differ, but both act on
    // the same two buttons.
    conectarMp_ = new AccionGuardar(this, ocupado, {conectar_, desconectar_});
    conectarMp_->exito(QStringLiteral("Conectá tu cuenta en el navegador y volvé acá."))
            .fallo(QStringLiteral("No pudimos iniciar la conexión: "), QStringLiteral("mp"));
    desconectarMp_ = new AccionGuardar(this, ocupado, {conectar_, desconectar_});
    desconectarMp_->fallo(QStringLiteral("No se pudo desconectar: "), QStringLiteral("mp"));

    // The link's state, read on every visit; a failed read shows the not-linked block.
    vistaMp_ = new VistaAsincrona(mp_, QString());
    vistaMp_->setObjectName(QStringLiteral("mercadoPago"));
    auto *cargando = new QWidget;
    auto *cl = new QHBoxLayout(cargando);
    cl->addWidget(new Spinner(QColor::fromRgba(AppColors::coral), 28, 3), 0, Qt::AlignCenter);
    vistaMp_->setCargando(cargando);
    // The value read is translated into the page's own state, so a reading and a finished unlink
    // change the view through the same function.
    vistaMp_->mostrar(mercadoPagoConectadoProvider, [this](bool conectada) {
        setEstadoMercadoPago(conectada ? EstadoMercadoPago::conectado : EstadoMercadoPago::desconectado);
    });
    return vistaMp_;
}

QWidget *PerfilScreen::panelArca()
{
    auto *panel = new QWidget;
    QVBoxLayout *l = columnaDe(panel);
    l->addWidget(textoPerfil(QStringLiteral("Hacé facturas A, B o C con CAE desde la venta, con tu propio "
                                            "certificado de ARCA. Se imprimen en hoja o ticket, con el QR "
                                            "obligatorio."),
                             TextRole::Body));
    auto *configurar = new QPushButton(QStringLiteral("Configurar factura electrónica"));
    configurar->setObjectName(QStringLiteral("configurarArca"));
    configurar->setProperty("class", QStringLiteral("outlined"));
    configurar->setIcon(QIcon(iconoPixmap(QStringLiteral("long_receipt"), QColor::fromRgba(AppColors::white),
                                          20, devicePixelRatioF())));
    // The navigator is looked up at the click: while the panel is being built the page is not yet
    // inside one.
    connect(configurar, &QPushButton::clicked, this, [this]() {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(crearPantalla(QStringLiteral("ArcaScreen")));
    });
    l->addWidget(configurar);
    return panel;
}

QWidget *PerfilScreen::panelImpresora(const std::optional<UserModel> &user)
{
    auto *panel = new QWidget;
    QVBoxLayout *l = columnaDe(panel);
    l->addWidget(
            textoPerfil(QStringLiteral("Elegí tu equipo de la lista de homologados por ARCA. Todavía no "
                                       "imprime tickets fiscales de verdad — esto solo guarda qué equipo "
                                       "tenés para cuando se agregue soporte."),
                        TextRole::Caption));

    l->addWidget(textoPerfil(QStringLiteral("Equipo"), TextRole::Caption));
    marcaCombo_ = new QComboBox;
    marcaCombo_->setObjectName(QStringLiteral("equipoImpresora"));
    marcaCombo_->setAccessibleName(QStringLiteral("Equipo"));
    // The width follows a minimum number of characters and not the longest device name, so a long
    // name cannot widen the column.
    marcaCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    marcaCombo_->setMinimumContentsLength(12);
    marcaCombo_->setMinimumHeight(48);
    // This entry carries a null value, which the handler below turns into "no device". It stands
    // first, so index 0 is the selection when nothing is stored.
    marcaCombo_->addItem(QStringLiteral("Sin configurar"), QVariant());
    for (const auto &m : marcasImpresoraFiscal())
        marcaCombo_->addItem(m.label, m.key);
    // A key stored by another client that the list does not know shows as itself and is kept.
    if (marca_ && marcaCombo_->findData(*marca_) < 0)
        marcaCombo_->addItem(*marca_, *marca_);
    // findData cannot fail here: a stored key missing from the list was added just above.
    marcaCombo_->setCurrentIndex(marca_ ? marcaCombo_->findData(*marca_) : 0);
    // Connected after the list is filled and the selection made. Qt selects the first entry as
    // soon as an empty combo gets one, and with the handler already in place that would have
    // cleared marca_ before it was used.
    connect(marcaCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant key = marcaCombo_->itemData(index);
        // The choice stays in marca_ until the save button is pressed; changing the selection
        // sends nothing.
        marca_ = key.isNull() ? std::nullopt : std::optional<QString>(key.toString());
    });
    l->addWidget(marcaCombo_);

    puerto_ = campoDeTexto(QStringLiteral("Puerto (ej: COM3 o /dev/ttyUSB0)"), "puertoImpresora",
                           user ? user->impresoraFiscalPuerto.value_or(QString()) : QString());
    l->addWidget(puerto_);
    AppTextField::Options numerico;
    // This sets the kind of keyboard; the text itself is checked when it is saved.
    numerico.teclado = Teclado::Numero;
    // Without a stored rate the field shows 9600, and saving then sends that value as if it had
    // been typed.
    const qint64 baudRate = user && user->impresoraFiscalBaudRate ? *user->impresoraFiscalBaudRate : 9600;
    baudRate_ = campoDeTexto(QStringLiteral("Baud rate"), "baudRateImpresora", QString::number(baudRate),
                             numerico);
    l->addWidget(baudRate_);
    auto *guardar = botonGuardar("guardarImpresora", [this]() { guardarImpresoraFiscal(); });
    l->addWidget(guardar);
    guardarImpresora_ = new AccionGuardar(this, guardar);
    guardarImpresora_->exito(QStringLiteral("Configuración guardada"))
            .fallo(QStringLiteral("No se pudo guardar: "), QStringLiteral("impresora_fiscal_marca"))
            .campo(QStringLiteral("impresora_fiscal_puerto"), puerto_)
            .campo(QStringLiteral("impresora_fiscal_baud_rate"), baudRate_);
    return panel;
}

void PerfilScreen::guardarNombreUsuario()
{
    // Spaces at both ends are dropped, so "  Ana " is saved as "Ana". A name made of spaces alone
    // ends here without a message.
    const QString nombre = nombreUsuario_->text().trimmed();
    auto *container = state::Container::current();
    if (nombre.isEmpty() || !container)
        return;
    const auto auth = container->read(authControllerNotifierProvider);
    // The coroutine holds its own copies of auth and the name and does not read the page, so later
    // typing cannot alter a save under way.
    guardarUsuario_->ejecutar([auth, nombre]() -> QCoro::Task<> { co_await auth->actualizarPerfil(nombre); });
}

void PerfilScreen::guardarNombreComercio()
{
    const QString nombre = nombreComercio_->text().trimmed();
    auto *container = state::Container::current();
    if (nombre.isEmpty() || !container)
        return;
    const auto auth = container->read(authControllerNotifierProvider);
    const auto repo = container->read(tenantRepositoryProvider);
    const auto db = container->read(appDatabaseProvider);
    const std::optional<UserModel> user = usuario();
    // The old name is taken before the save starts, because the refresh at the end puts the new
    // one in the session.
    const QString anterior = user ? user->negocio() : QString();
    // The order matters. The service is changed first, so if it refuses, the exception ends the
    // coroutine and the local store keeps the old name. The user is refreshed last, when the local
    // work already goes by the new name.
    guardarComercio_->ejecutar([auth, repo, db, anterior, nombre]() -> QCoro::Task<> {
        co_await repo->actualizarNombre(nombre);
        // The local store knows its business by this name: its unsent work follows the new one.
        co_await negociolocal::renombrar(*db, anterior, nombre);
        co_await auth->refrescarUsuario();
    });
}

void PerfilScreen::cambiarLogo()
{
    auto *container = state::Container::current();
    // A click while a logo is being saved is ignored here, since the logo itself remains
    // clickable.
    if (guardarLogo_->ocupada() || !container)
        return;
    const auto auth = container->read(authControllerNotifierProvider);
    const auto repo = container->read(tenantRepositoryProvider);
    QPointer<PerfilScreen> self(this);
    // Choosing the file is a coroutine apart from the save, so the badge turns busy when there is
    // something to send and not while the dialog is open.
    launch(this, [self, auth, repo]() -> QCoro::Task<> {
        std::optional<appservices::PickedFile> file;
        try {
            const QStringList images {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("webp")};
            file = co_await appservices::fileSelector().openFile(QStringLiteral("Elegí el logo"), images);
        } catch (const std::exception &e) {
            // A dialog that fails to open leaves file empty, so after this message it ends in the
            // same way as a cancelled one.
            qCWarning(lcUiPerfil) << "No se pudo abrir el selector de archivos:" << e.what();
        }
        // A cancelled dialog, or a file whose bytes could not be read, changes nothing.
        if (!AppNavigator::muestra(self) || !file || file->bytes.isEmpty())
            co_return;
        // ejecutar is not awaited, so this coroutine may end, and file with it, while the save is
        // still running. The save therefore gets its own copies.
        const QByteArray bytes = file->bytes;
        const QString name = file->name;
        self->guardarLogo_->ejecutar([auth, repo, bytes, name]() -> QCoro::Task<> {
            co_await repo->actualizarLogo(bytes, name);
            co_await auth->refrescarUsuario();
        });
    });
}

void PerfilScreen::guardarImpresoraFiscal()
{
    auto *container = state::Container::current();
    if (!container)
        return;
    // A baud rate that is not a whole number is refused here: nothing is sent.
    const QString baudText = baudRate_->text().trimmed();
    // Stays empty when the field is blank, so a missing rate is sent as no value and not as zero.
    std::optional<qint64> baudRate;
    if (!baudText.isEmpty()) {
        bool ok = false;
        // The text must be a decimal number above zero: "9600" passes, while "9600.5", "0x2580",
        // "0" and a number too large for 64 bits are refused.
        baudRate = baudText.toLongLong(&ok, 10);
        if (!ok || *baudRate <= 0) {
            // The message goes on the field itself, and the return below leaves before
            // guardarImpresora_ is started.
            baudRate_->setErrorText(QStringLiteral("Escribí el baud rate como un número entero, por ejemplo 9600."));
            return;
        }
    }
    const auto auth = container->read(authControllerNotifierProvider);
    const auto repo = container->read(tenantRepositoryProvider);
    // The business name is the stored one: the name field may hold an edit not saved by its own
    // button (or nothing), and saving the printer must not rename the business.
    const std::optional<UserModel> user = usuario();
    const QString nombre = user ? user->nombreComercio.value_or(QString()) : QString();
    // Copied because the combo can still change marca_ while the request is under way.
    const std::optional<QString> marca = marca_;
    const std::optional<QString> puerto = textoONull(puerto_->text());
    guardarImpresora_->ejecutar([auth, repo, nombre, marca, puerto, baudRate]() -> QCoro::Task<> {
        co_await repo->actualizarImpresoraFiscal(nombre, marca, puerto, baudRate);
        co_await auth->refrescarUsuario();
    });
}

// Starts the linking and no more: it asks the service for an address and opens it in the browser.
// estadoMp_ is left as it was, and the reading made when the application is resumed shows the
// result.
void PerfilScreen::conectarMercadoPago()
{
    auto *container = state::Container::current();
    if (!container)
        return;
    const auto repo = container->read(mercadoPagoRepositoryProvider);
    conectarMp_->ejecutar([repo]() -> QCoro::Task<> {
        const QString url = co_await repo->obtenerUrlDeConexion();
        // An address from the service is handed to the browser only when it is https.
        if (!isHttpsAddress(url))
            throw FormatError(QStringLiteral("la dirección de autorización no es segura."));
        co_await appservices::urlLauncher().openOrThrow(url);
    });
}

void PerfilScreen::desconectarMercadoPago()
{
    auto *container = state::Container::current();
    // The two Mercado Pago actions are separate objects, so this one asks the other whether it is
    // running before it starts.
    if (conectarMp_->ocupada() || !container)
        return;
    const auto repo = container->read(mercadoPagoRepositoryProvider);
    QPointer<PerfilScreen> self(this);
    desconectarMp_->ejecutar([self, repo]() -> QCoro::Task<> {
        co_await repo->desconectar();
        // The page may have been closed during the request, so it is checked again before it is
        // touched. The new state is set without another reading. When the request fails, the
        // exception skips this step and the linked block stays.
        if (AppNavigator::muestra(self))
            self->setEstadoMercadoPago(EstadoMercadoPago::desconectado);
    });
}

QCoro::Task<> PerfilScreen::consultarEstadoMercadoPago()
{
    // A user who is not an administrator has no such view, and a refresh of the page then has
    // nothing to wait for.
    if (vistaMp_)
        co_await vistaMp_->refrescar();
}

void PerfilScreen::setEstadoMercadoPago(EstadoMercadoPago estado)
{
    estadoMp_ = estado;
    // An unknown state is remembered but does not change the block on show, since mp_ has no page
    // for it.
    if (mp_ && estado != EstadoMercadoPago::desconocido)
        mp_->setCurrentIndex(estado == EstadoMercadoPago::conectado ? 0 : 1);
}

// The pencil and the spinner share one spot in the badge, so exactly one of them may be visible.
void PerfilScreen::setLogoOcupado(bool ocupado)
{
    lapiz_->setVisible(!ocupado);
    logoSpinner_->setVisible(ocupado);
}

// Both buttons change although mp_ shows one at a time: a successful unlink brings the other block
// into view while its action is still ending.
void PerfilScreen::setMercadoPagoOcupado(bool ocupado)
{
    conectar_->setBusy(ocupado);
    desconectar_->setEnabled(!ocupado);
}

void PerfilScreen::onSessionState(const AuthState &s)
{
    // While the session has no value, or after signing out, the page keeps the last user it
    // showed.
    if (!s.hasValue() || !s.value())
        return;
    // The avatars and the e-mail follow the user; the fields keep what was typed.
    const UserModel &user = *s.value();
    email_->setText(user.email);
    avatarUsuario_->mostrar(user.name, user.avatarUrl);
    // This avatar exists for an administrator alone. After a logo save, the refreshed user arrives
    // here and brings the new picture.
    if (avatarComercio_)
        avatarComercio_->mostrar(user.nombreComercio.value_or(QString()), user.logoUrl);
}
