/*
 * Shows the businesses of the pending selection as a column of cards and passes a tap on one to
 * the auth controller's selectTenant. Two watches drive the page: the pending selection rebuilds
 * the cards, and the session state updates their spinners. The outcome of selectTenant is not
 * handled where it is launched: it comes back through the session watch, which shows the error or
 * opens the home. The loading_ flag links both paths, since it blocks further taps and is handed
 * to cards built later.
 */
#include "screens/auth/select_business_screen.h"

#include "controllers/mensaje_de_login.h"
#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/spinner.h"
#include "providers/auth_providers.h"
#include "screens/auth/widgets/auth_layout.h"
#include "screens/pantallas.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

BusinessCard::BusinessCard(const TenantOption &option, QWidget *parent) : QFrame(parent), option_(option)
{
    setObjectName(QStringLiteral("businessCard"));
    setCursor(Qt::PointingHandCursor);
    // The card is a plain frame, so it needs a focus policy before Tab or a click can give it the
    // focus that keyPressEvent depends on.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(option.nombreComercio);
    // A card of the dark page, lighter under the pointer and with the focus.
    setProperty("card", true);

    auto *name = new QLabel(option.nombreComercio, this);
    name->setObjectName(QStringLiteral("businessName"));
    name->setWordWrap(true);
    // Plain text keeps a name that contains markup, such as "<b>Sol</b>", on screen as it was
    // typed.
    name->setTextFormat(Qt::PlainText);

    auto *chevron = new QLabel(this);
    chevron->setPixmap(iconoPixmap(QStringLiteral("chevron_right"), QColor::fromRgba(AppColors::lavender), 22,
                                   devicePixelRatioF()));
    chevron->setFixedSize(22, 22);
    chevron_ = chevron;
    spinner_ = new Spinner(QColor::fromRgba(AppColors::coral), 18, 2, this);
    spinner_->hide();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 16, 14, 16);
    row->setSpacing(12);
    row->addWidget(name, 1);
    row->addWidget(chevron_);
    row->addWidget(spinner_);
}

// Chevron and spinner take turns in the same 22-or-so pixels at the end of the row: the layout
// skips the hidden one.
void BusinessCard::setLoading(bool loading)
{
    loading_ = loading;
    chevron_->setVisible(!loading);
    spinner_->setVisible(loading);
}

void BusinessCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged off the card and released outside does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(option_.id);
}

void BusinessCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped(option_.id);
        return;
    }
    QFrame::keyPressEvent(event);
}

SelectBusinessScreen::SelectBusinessScreen(QWidget *parent)
    : QWidget(parent), container_(state::Container::current())
{
    setObjectName(QStringLiteral("selectBusinessScreen"));

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(AuthLayout::title(QStringLiteral("Elegí tu residencia"), form));
    column->addSpacing(20);
    // The cards get a nested layout of their own, so that they can be replaced without touching
    // the title above.
    list_ = new QVBoxLayout;
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    column->addLayout(list_);

    mensajes_ = new AccionGuardar(this, nullptr);
    mensajes_->fallo([](const std::exception_ptr &error) { return mensajeDeLogin(error); });

    auto *frame = new AuthLayout(form, true, true, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    // Leaving by the back control drops the selection (the page is out of the stack by then).
    QPointer<state::Container> container = container_;
    connect(frame, &AuthLayout::wentBack, this, [container]() {
        if (container)
            container->set(pendingTenantSelectionProvider, std::nullopt);
    });

    if (container_) {
        pendingWatch_
                = state::watch(this, *container_, pendingTenantSelectionProvider,
                               [this](const std::optional<PendingTenantSelection> &p) { showSelection(p); });
        sessionWatch_ = state::watch(this, *container_, authControllerProvider,
                                     [this](const AuthState &s) { onSessionState(s); });
    }
}

void SelectBusinessScreen::showSelection(const std::optional<PendingTenantSelection> &pending)
{
    // Deleting a widget also takes it out of its layout, so list_ needs no clearing of its own.
    qDeleteAll(cards_);
    cards_.clear();
    if (!pending)
        return;
    for (const TenantOption &option : tenantsOf(*pending)) {
        auto *card = new BusinessCard(option);
        // onSessionState reaches only the cards that exist when it runs; a card built during a
        // load has to take the current state here.
        card->setLoading(loading_);
        connect(card, &BusinessCard::tapped, this, &SelectBusinessScreen::choose);
        list_->addWidget(card);
        cards_.append(card);
    }
}

void SelectBusinessScreen::choose(const QString &tenantId)
{
    if (loading_)
        return;
    auto controller = container_ ? container_->read(authControllerNotifierProvider) : nullptr;
    if (!controller)
        return;
    // The id arrives as a reference to the string held by the card; the lambda copies it, along
    // with the controller, and so does not depend on that card.
    launch(this, [controller, tenantId]() { return controller->selectTenant(tenantId); });
}

void SelectBusinessScreen::onSessionState(const AuthState &s)
{
    loading_ = s.isLoading();
    for (BusinessCard *card : std::as_const(cards_))
        card->setLoading(loading_);

    // The first notification only sets the cards' state. An error or a user it carries is not the
    // answer to a tap on this page, so it neither shows a message nor navigates.
    const bool first = !sessionHeard_;
    sessionHeard_ = true;
    if (first || loading_ || !AppNavigator::muestra(this))
        return;
    // The error is tested before the value because a failed state can still carry the earlier
    // user, which would otherwise read as a successful sign-in. A settled state with neither error
    // nor user leaves the page as it is.
    if (s.hasError()) {
        mensajes_->mostrarFallo(s.error());
    } else if (s.hasValue() && s.value().has_value()) {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->pushAndRemoveUntil(crearInicio());
    }
}
