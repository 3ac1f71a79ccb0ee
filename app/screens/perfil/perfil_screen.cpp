#include "screens/perfil/perfil_screen.h"

#include "core/app_lifecycle.h"
#include "core/async.h"
#include "core/fiscal_printer/fiscal_printer_registry.h"
#include "core/form_values.h"
#include "core/https_address.h"
#include "core/navigation/app_navigator.h"
#include "core/navigation/pantallas.h"
#include "core/network/validation_errors.h"
#include "core/platform/app_services.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/user_avatar.h"
#include "providers/auth_providers.h"
#include "providers/mercado_pago_providers.h"
#include "providers/tenant_providers.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kRadioAvatar = 36;
constexpr QRgb kVerde = 0xFF4CAF50;

QString colorName(QRgb rgb)
{
    return QColor::fromRgba(rgb).name();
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
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            alTocar_();
    }

private:
    std::function<void()> alTocar_;
};

QLabel *texto(const QString &text, QRgb color, int px, int weight = QFont::Normal)
{
    return textLabel(text, color, px, weight);
}

// The values of a printer save other than the business name.
std::optional<qint64> baudRateDe(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

PerfilScreen::PerfilScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Perfil"), new QWidget, {.seccion = AppSection::perfil}, parent)
{
    setObjectName(QStringLiteral("PerfilScreen"));
    const std::optional<UserModel> user = usuario();
    admin_ = user && user->hasRole(UserModel::kAdminRole);
    marca_ = user ? user->impresoraFiscalMarca : std::nullopt;

    QWidget *body = cuerpo();
    AppTheme::dark().applyTo(body);
    auto *pagina
            = new CenteredScrollColumn(480, QMargins(16, 32, 16, 32), CenteredScrollColumn::Vertical::Top);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pagina);
    columna_ = pagina->column();
    columna_->setSpacing(20);

    columna_->addWidget(_tarjeta(QStringLiteral("Mi perfil"), panelPerfil(user)));
    if (admin_) {
        columna_->addWidget(_tarjeta(QStringLiteral("Mi comercio"), panelComercio(user)));
        columna_->addWidget(
                _tarjeta(QStringLiteral("Cobros con tarjeta (Mercado Pago)"), panelMercadoPago()));
        columna_->addWidget(_tarjeta(QStringLiteral("Factura electrónica (ARCA)"), panelArca()));
        columna_->addWidget(_tarjeta(QStringLiteral("Impresora fiscal"), panelImpresora(user)));
    }

    QPointer<PerfilScreen> self(this);
    setRefresco([self]() -> QCoro::Task<> {
        if (self)
            co_await self->_consultarEstadoMercadoPago();
    });
    connect(&AppLifecycle::instance(), &AppLifecycle::resumed, this, [this]() {
        if (admin_)
            launch(this, [self = QPointer<PerfilScreen>(this)]() -> QCoro::Task<> {
                if (self)
                    co_await self->_consultarEstadoMercadoPago();
            });
    });
    if (state::Container::current())
        sesion_ = state::watch(this, authControllerProvider,
                               [this](const AuthState &s) { onSessionState(s); });
    if (admin_)
        launch(this, [self]() -> QCoro::Task<> {
            if (self)
                co_await self->_consultarEstadoMercadoPago();
        });
}

PerfilScreen::~PerfilScreen() = default;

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
        if (auto *f = qobject_cast<QFrame *>(columna_->itemAt(i)->widget()))
            out << f;
    }
    return out;
}

QFrame *PerfilScreen::_tarjeta(const QString &titulo, QWidget *contenido)
{
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(QStringLiteral("tarjetaPerfil"));
    tarjeta->setProperty("titulo", titulo);
    tarjeta->setAttribute(Qt::WA_StyledBackground, true);
    tarjeta->setStyleSheet(
            QStringLiteral("QFrame#tarjetaPerfil { background-color: rgba(228, 220, 242, 15); "
                           "border: 1px solid rgba(228, 220, 242, 40); border-radius: 16px; }"));
    auto *layout = new QVBoxLayout(tarjeta);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(texto(titulo, AppColors::white, 17, QFont::Bold));
    layout->addWidget(contenido);
    return tarjeta;
}

QWidget *PerfilScreen::panelPerfil(const std::optional<UserModel> &user)
{
    auto *panel = new QWidget;
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    avatarUsuarioCaja_ = new QWidget;
    auto *cajaLayout = new QHBoxLayout(avatarUsuarioCaja_);
    cajaLayout->setContentsMargins(0, 0, 0, 0);
    avatarUsuario_ = new UserAvatar(user ? user->name : QString(), user ? user->avatarUrl : std::nullopt,
                                    kRadioAvatar);
    cajaLayout->addWidget(avatarUsuario_, 0, Qt::AlignHCenter);
    avatarUsuarioDe_ = {user ? user->name : QString(), user ? user->avatarUrl : std::nullopt};
    l->addWidget(avatarUsuarioCaja_);

    nombreUsuario_ = new AppTextField(QStringLiteral("Nombre"));
    nombreUsuario_->setObjectName(QStringLiteral("nombreUsuario"));
    nombreUsuario_->setText(user ? user->name : QString());
    l->addWidget(nombreUsuario_);
    email_ = texto(user ? user->email : QString(), AppColors::lavender, 13);
    email_->setObjectName(QStringLiteral("emailUsuario"));
    l->addWidget(email_);
    guardarUsuario_ = new PrimaryButton(QStringLiteral("Guardar"), [this]() { _guardarNombreUsuario(); });
    guardarUsuario_->setObjectName(QStringLiteral("guardarNombreUsuario"));
    l->addWidget(guardarUsuario_);
    return panel;
}

QWidget *PerfilScreen::panelComercio(const std::optional<UserModel> &user)
{
    auto *panel = new QWidget;
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);

    logo_ = new LogoComercio([this]() { _cambiarLogo(); });
    avatarComercio_ = new UserAvatar(user ? user->nombreComercio.value_or(QString()) : QString(),
                                     user ? user->logoUrl : std::nullopt, kRadioAvatar, logo_);
    avatarComercio_->setGeometry(0, 0, 2 * kRadioAvatar, 2 * kRadioAvatar);
    avatarComercioDe_ = {user ? user->nombreComercio.value_or(QString()) : QString(),
                         user ? user->logoUrl : std::nullopt};
    auto *insignia = new QFrame(logo_);
    insignia->setObjectName(QStringLiteral("insigniaLogo"));
    insignia->setGeometry(2 * kRadioAvatar - 24, 2 * kRadioAvatar - 24, 24, 24);
    insignia->setStyleSheet(
            QStringLiteral("QFrame#insigniaLogo { background-color: %1; border-radius: 12px; }")
                    .arg(colorName(AppColors::coral)));
    lapiz_ = new QLabel(insignia);
    lapiz_->setPixmap(
            iconoPixmap(QStringLiteral("edit"), QColor::fromRgba(AppColors::white), 14, devicePixelRatioF()));
    lapiz_->setGeometry(5, 5, 14, 14);
    logoSpinner_ = new Spinner(QColor::fromRgba(AppColors::white), 14, 2, insignia);
    logoSpinner_->setGeometry(5, 5, 14, 14);
    logoSpinner_->hide();
    auto *fila = new QHBoxLayout;
    fila->addWidget(logo_, 0, Qt::AlignHCenter);
    l->addLayout(fila);

    nombreComercio_ = new AppTextField(QStringLiteral("Nombre del comercio"));
    nombreComercio_->setObjectName(QStringLiteral("nombreComercio"));
    nombreComercio_->setText(user ? user->nombreComercio.value_or(QString()) : QString());
    l->addWidget(nombreComercio_);
    guardarComercio_ = new PrimaryButton(QStringLiteral("Guardar"), [this]() { _guardarNombreComercio(); });
    guardarComercio_->setObjectName(QStringLiteral("guardarNombreComercio"));
    l->addWidget(guardarComercio_);
    return panel;
}

QWidget *PerfilScreen::panelMercadoPago()
{
    mp_ = new QStackedWidget;
    mp_->setObjectName(QStringLiteral("mercadoPago"));

    auto *cargando = new QWidget;
    auto *cl = new QHBoxLayout(cargando);
    cl->addWidget(new Spinner(QColor::fromRgba(AppColors::coral), 28, 3), 0, Qt::AlignCenter);

    auto *conectado = new QWidget;
    auto *col = new QVBoxLayout(conectado);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto *fila = new QHBoxLayout;
    auto *check = new QLabel;
    check->setPixmap(
            iconoPixmap(QStringLiteral("check_circle"), QColor::fromRgba(kVerde), 24, devicePixelRatioF()));
    fila->addWidget(check, 0, Qt::AlignTop);
    fila->addWidget(
            texto(QStringLiteral("Tu cuenta de Mercado Pago está conectada — ya podés cobrar con un Point "
                                 "desde Nueva Venta."),
                  AppColors::white, 14),
            1);
    col->addLayout(fila);
    desconectar_ = new QPushButton(QStringLiteral("Desconectar"));
    desconectar_->setObjectName(QStringLiteral("desconectarMercadoPago"));
    desconectar_->setProperty("class", QStringLiteral("outlined"));
    connect(desconectar_, &QPushButton::clicked, this, &PerfilScreen::_desconectarMercadoPago);
    col->addWidget(desconectar_);

    auto *desconectado = new QWidget;
    auto *dl = new QVBoxLayout(desconectado);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(12);
    dl->addWidget(
            texto(QStringLiteral("Conectá tu cuenta de Mercado Pago para poder cobrar las ventas con un "
                                 "terminal Point."),
                  AppColors::white, 14));
    conectar_ = new PrimaryButton(QStringLiteral("Conectar Mercado Pago"),
                                  [this]() { _conectarMercadoPago(); });
    conectar_->setObjectName(QStringLiteral("conectarMercadoPago"));
    dl->addWidget(conectar_);

    mp_->addWidget(cargando);
    mp_->addWidget(conectado);
    mp_->addWidget(desconectado);
    return mp_;
}

QWidget *PerfilScreen::panelArca()
{
    auto *panel = new QWidget;
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(texto(
            QStringLiteral("Hacé facturas A, B o C con CAE desde la venta, con tu propio certificado de "
                           "ARCA. Se imprimen en hoja o ticket, con el QR obligatorio."),
            AppColors::white, 14));
    auto *configurar = new QPushButton(QStringLiteral("Configurar factura electrónica"));
    configurar->setObjectName(QStringLiteral("configurarArca"));
    configurar->setProperty("class", QStringLiteral("outlined"));
    configurar->setIcon(QIcon(iconoPixmap(QStringLiteral("long_receipt"), QColor::fromRgba(AppColors::white),
                                          20, devicePixelRatioF())));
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
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(
            texto(QStringLiteral("Elegí tu equipo de la lista de homologados por ARCA. Todavía no imprime "
                                 "tickets fiscales de verdad — esto solo guarda qué equipo tenés para cuando "
                                 "se agregue soporte."),
                  AppColors::lavender, 13));

    l->addWidget(texto(QStringLiteral("Equipo"), AppColors::lavender, 12));
    marcaCombo_ = new QComboBox;
    marcaCombo_->setObjectName(QStringLiteral("equipoImpresora"));
    marcaCombo_->setAccessibleName(QStringLiteral("Equipo"));
    marcaCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    marcaCombo_->setMinimumContentsLength(12);
    marcaCombo_->setMinimumHeight(48);
    marcaCombo_->setStyleSheet(
            QStringLiteral(
                    "QComboBox { color: %2; background: transparent; border: 1px solid rgba(228, 220, 242, "
                    "128); border-radius: 4px; padding: 0px 12px; }"
                    "QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: "
                    "%3; selection-color: %1; }")
                    .arg(colorName(AppColors::deep), colorName(AppColors::white),
                         colorName(AppColors::lavender)));
    marcaCombo_->addItem(QStringLiteral("Sin configurar"), QVariant());
    for (const auto &m : marcasImpresoraFiscal())
        marcaCombo_->addItem(m.label, m.key);
    // A key stored by another client that the list does not know shows as itself and is kept.
    if (marca_ && marcaCombo_->findData(*marca_) < 0)
        marcaCombo_->addItem(*marca_, *marca_);
    marcaCombo_->setCurrentIndex(marca_ ? marcaCombo_->findData(*marca_) : 0);
    connect(marcaCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant key = marcaCombo_->itemData(index);
        marca_ = key.isNull() ? std::nullopt : std::optional<QString>(key.toString());
    });
    l->addWidget(marcaCombo_);

    puerto_ = new AppTextField(QStringLiteral("Puerto (ej: COM3 o /dev/ttyUSB0)"));
    puerto_->setObjectName(QStringLiteral("puertoImpresora"));
    puerto_->setText(user ? user->impresoraFiscalPuerto.value_or(QString()) : QString());
    l->addWidget(puerto_);
    AppTextField::Options numerico;
    numerico.teclado = Teclado::Numero;
    baudRate_ = new AppTextField(QStringLiteral("Baud rate"), numerico);
    baudRate_->setObjectName(QStringLiteral("baudRateImpresora"));
    baudRate_->setText(
            QString::number(user && user->impresoraFiscalBaudRate ? *user->impresoraFiscalBaudRate : 9600));
    l->addWidget(baudRate_);
    guardarImpresora_ = new PrimaryButton(QStringLiteral("Guardar"), [this]() { _guardarImpresoraFiscal(); });
    guardarImpresora_->setObjectName(QStringLiteral("guardarImpresora"));
    l->addWidget(guardarImpresora_);
    return panel;
}

QString PerfilScreen::_mensajeError(const std::exception_ptr &error, const QString &campo)
{
    try {
        std::rethrow_exception(error);
    } catch (const RequestError &e) {
        const ValidationErrors errors = ValidationErrors::fromRequestError(e);
        return errors.forField(campo).value_or(errors.message());
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) { }
    return ValidationErrors::mensajeGenerico();
}

void PerfilScreen::mostrar(const QString &texto)
{
    SnackBar::showMessage(this, texto);
}

namespace {

// One action of the page: sets its busy flag, runs its steps, shows the success message or the
// failure prefix with the error text, and clears the flag; messages and flags only while the page
// is still there.
struct Accion
{
    QString exito; // empty: no message
    QString prefijo;
    QString campo;
    std::function<void(bool)> ocupado;
};

template<typename Pasos>
void ejecutar(PerfilScreen *page, Accion accion, Pasos pasos)
{
    accion.ocupado(true);
    QPointer<PerfilScreen> self(page);
    launch(page, [self, accion, pasos]() -> QCoro::Task<> {
        std::exception_ptr error;
        try {
            co_await pasos();
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            co_return;
        if (error)
            SnackBar::showMessage(self, accion.prefijo + PerfilScreen::_mensajeError(error, accion.campo));
        else if (!accion.exito.isEmpty())
            SnackBar::showMessage(self, accion.exito);
        accion.ocupado(false);
    });
}

} // namespace

void PerfilScreen::_guardarNombreUsuario()
{
    const QString nombre = nombreUsuario_->text().trimmed();
    auto *container = state::Container::current();
    if (nombre.isEmpty() || !container)
        return;
    const auto auth = container->read(authControllerNotifierProvider);
    QPointer<PrimaryButton> boton(guardarUsuario_);
    ejecutar(this,
             {QStringLiteral("Perfil actualizado"), QStringLiteral("No se pudo actualizar: "),
              QStringLiteral("name"),
              [boton](bool b) {
                  if (boton)
                      boton->setBusy(b);
              }},
             [auth, nombre]() -> QCoro::Task<> { co_await auth->actualizarPerfil(nombre); });
}

void PerfilScreen::_guardarNombreComercio()
{
    const QString nombre = nombreComercio_->text().trimmed();
    auto *container = state::Container::current();
    if (nombre.isEmpty() || !container)
        return;
    const auto auth = container->read(authControllerNotifierProvider);
    const auto repo = container->read(tenantRepositoryProvider);
    QPointer<PrimaryButton> boton(guardarComercio_);
    ejecutar(this,
             {QStringLiteral("Comercio actualizado"), QStringLiteral("No se pudo actualizar: "),
              QStringLiteral("nombre_comercio"),
              [boton](bool b) {
                  if (boton)
                      boton->setBusy(b);
              }},
             [auth, repo, nombre]() -> QCoro::Task<> {
                 co_await repo->actualizarNombre(nombre);
                 co_await auth->refrescarUsuario();
             });
}

void PerfilScreen::_cambiarLogo()
{
    auto *container = state::Container::current();
    if (logoOcupado_ || !container)
        return;
    const auto auth = container->read(authControllerNotifierProvider);
    const auto repo = container->read(tenantRepositoryProvider);
    QPointer<PerfilScreen> self(this);
    launch(this, [self, auth, repo]() -> QCoro::Task<> {
        std::optional<appservices::PickedFile> file;
        try {
            const QStringList images {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("webp")};
            file = co_await appservices::fileSelector().openFile(QStringLiteral("Elegí el logo"), images);
        } catch (const std::exception &e) {
            qCWarning(lcUi) << "No se pudo abrir el selector de archivos:" << e.what();
        }
        // A cancelled dialog, or a file whose bytes could not be read, changes nothing.
        if (!self || !file || file->bytes.isEmpty() || self->logoOcupado_)
            co_return;
        const QByteArray bytes = file->bytes;
        const QString name = file->name;
        ejecutar(self,
                 {QStringLiteral("Logo actualizado"), QStringLiteral("No se pudo actualizar el logo: "),
                  QStringLiteral("logo"),
                  [self](bool b) {
                      if (self)
                          self->setLogoOcupado(b);
                  }},
                 [auth, repo, bytes, name]() -> QCoro::Task<> {
                     co_await repo->actualizarLogo(bytes, name);
                     co_await auth->refrescarUsuario();
                 });
    });
}

void PerfilScreen::_guardarImpresoraFiscal()
{
    auto *container = state::Container::current();
    if (!container)
        return;
    const auto auth = container->read(authControllerNotifierProvider);
    const auto repo = container->read(tenantRepositoryProvider);
    // The business name is the stored one: the name field may hold an edit not saved by its own
    // button (or nothing), and saving the printer must not rename the business.
    const std::optional<UserModel> user = usuario();
    const QString nombre = user ? user->nombreComercio.value_or(QString()) : QString();
    const std::optional<QString> marca = marca_;
    const std::optional<QString> puerto = textoONull(puerto_->text());
    const std::optional<qint64> baudRate = baudRateDe(baudRate_->text());
    QPointer<PrimaryButton> boton(guardarImpresora_);
    ejecutar(this,
             {QStringLiteral("Configuración guardada"), QStringLiteral("No se pudo guardar: "),
              QStringLiteral("impresora_fiscal_marca"),
              [boton](bool b) {
                  if (boton)
                      boton->setBusy(b);
              }},
             [auth, repo, nombre, marca, puerto, baudRate]() -> QCoro::Task<> {
                 co_await repo->actualizarImpresoraFiscal(nombre, marca, puerto, baudRate);
                 co_await auth->refrescarUsuario();
             });
}

void PerfilScreen::_conectarMercadoPago()
{
    auto *container = state::Container::current();
    if (mpOcupado_ || !container)
        return;
    const auto repo = container->read(mercadoPagoRepositoryProvider);
    QPointer<PerfilScreen> self(this);
    ejecutar(this,
             {QStringLiteral("Conectá tu cuenta en el navegador y volvé acá."),
              QStringLiteral("No pudimos iniciar la conexión: "), QStringLiteral("mp"),
              [self](bool b) {
                  if (self)
                      self->setMercadoPagoOcupado(b);
              }},
             [repo]() -> QCoro::Task<> {
                 const QString url = co_await repo->obtenerUrlDeConexion();
                 // An address from the service is handed to the browser only when it is https.
                 if (!isHttpsAddress(url))
                     throw FormatError(QStringLiteral("la dirección de autorización no es segura."));
                 try {
                     co_await appservices::urlLauncher().open(url);
                 } catch (const std::exception &e) {
                     qCWarning(lcUi) << "No se pudo abrir el navegador:" << e.what();
                 }
             });
}

void PerfilScreen::_desconectarMercadoPago()
{
    auto *container = state::Container::current();
    if (mpOcupado_ || !container)
        return;
    const auto repo = container->read(mercadoPagoRepositoryProvider);
    QPointer<PerfilScreen> self(this);
    ejecutar(this,
             {QString(), QStringLiteral("No se pudo desconectar: "), QStringLiteral("mp"),
              [self](bool b) {
                  if (self)
                      self->setMercadoPagoOcupado(b);
              }},
             [self, repo]() -> QCoro::Task<> {
                 co_await repo->desconectar();
                 if (self)
                     self->setEstadoMercadoPago(EstadoMercadoPago::desconectado);
             });
}

QCoro::Task<> PerfilScreen::_consultarEstadoMercadoPago()
{
    auto *container = state::Container::current();
    if (!container)
        co_return;
    const auto repo = container->read(mercadoPagoRepositoryProvider);
    QPointer<PerfilScreen> self(this);
    EstadoMercadoPago estado = EstadoMercadoPago::desconectado;
    try {
        estado = co_await repo->estaConectado() ? EstadoMercadoPago::conectado
                                                : EstadoMercadoPago::desconectado;
    } catch (const std::exception &e) {
        qCDebug(lcUi) << "Estado de Mercado Pago:" << e.what();
    }
    if (self)
        self->setEstadoMercadoPago(estado);
}

void PerfilScreen::setEstadoMercadoPago(EstadoMercadoPago estado)
{
    estadoMp_ = estado;
    if (mp_)
        mp_->setCurrentIndex(int(estado));
}

void PerfilScreen::setLogoOcupado(bool ocupado)
{
    logoOcupado_ = ocupado;
    lapiz_->setVisible(!ocupado);
    logoSpinner_->setVisible(ocupado);
}

void PerfilScreen::setMercadoPagoOcupado(bool ocupado)
{
    mpOcupado_ = ocupado;
    conectar_->setBusy(ocupado);
    desconectar_->setEnabled(!ocupado);
}

void PerfilScreen::onSessionState(const AuthState &s)
{
    if (!s.hasValue() || !s.value())
        return;
    const UserModel &user = *s.value();
    // The avatars and the e-mail follow the user; the fields keep what was typed.
    email_->setText(user.email);
    const std::pair<QString, std::optional<QString>> persona {user.name, user.avatarUrl};
    if (avatarUsuario_ && persona != avatarUsuarioDe_) {
        auto *nuevo = new UserAvatar(user.name, user.avatarUrl, kRadioAvatar);
        delete avatarUsuarioCaja_->layout()->replaceWidget(avatarUsuario_, nuevo);
        avatarUsuario_->deleteLater();
        avatarUsuario_ = nuevo;
    }
    avatarUsuarioDe_ = persona;
    const std::pair<QString, std::optional<QString>> comercio {user.nombreComercio.value_or(QString()),
                                                               user.logoUrl};
    if (avatarComercio_ && comercio != avatarComercioDe_) {
        auto *nuevo = new UserAvatar(comercio.first, comercio.second, kRadioAvatar, logo_);
        nuevo->setGeometry(0, 0, 2 * kRadioAvatar, 2 * kRadioAvatar);
        nuevo->lower();
        nuevo->show();
        avatarComercio_->deleteLater();
        avatarComercio_ = nuevo;
    }
    avatarComercioDe_ = comercio;
}
