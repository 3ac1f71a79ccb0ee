// Start-up and the root view: the ".env" rule, the gates around the navigator with the splash as
// first page, the page stack, the themes and the desktop-width test.

#include "core/navigation/app_navigator.h"
#include "services/deep_link_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_sidebar.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/negocio_brand.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/responsive.h"
#include "core/widgets/snack_bar.h"
#include "main.h"
#include "registro_pruebas.h"
#include "test_helpers.h"
#include "screens/actualizacion/actualizacion_gate.h"
#include "screens/app/main_app.h"
#include "screens/auth/splash_screen.h"
#include "screens/contrato/contrato_gate.h"
#include "screens/home/widgets/acceso_seccion.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

// The colour drawn at `point` of `widget`.
QColor pixel(QWidget *widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point * widget->devicePixelRatioF());
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void envAssetMissingOrEmptyStopsStartUp_data();
    void envAssetMissingOrEmptyStopsStartUp();
    void rootWrapsTheNavigatorInBothGates();
    void rootGoneBeforeItsFirstPageLeavesTheWindowDrawn();
    void navigatorKeepsThePageStack();
    void pageOpensOnItsFirstField();
    void esEscritorio_data();
    void esEscritorio();
    void themePalettes();
    void themeSheetsAreFilled();
    void themeStylesTheControls();
    void textRolesFollowThePage_data();
    void textRolesFollowThePage();
    void outsideTextIsShownAsItIs();
    void messageKeepsClearOfButtons();
    void wheelGoesToThePageUnlessTheControlHasFocus_data();
    void wheelGoesToThePageUnlessTheControlHasFocus();
    void focusableControlsShowAFocusRing_data();
    void focusableControlsShowAFocusRing();
};

void TestStartup::init()
{
    // A style sheet Qt cannot parse is only a warning: make it fail the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Could not parse")));
}

void TestStartup::envAssetMissingOrEmptyStopsStartUp_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: an empty file
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
}

void TestStartup::envAssetMissingOrEmptyStopsStartUp()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".env"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QWidget root;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Inicio detenido")));
    QCOMPARE(startApp(&root, {path, 0}), nullptr);
    QVERIFY(root.findChildren<QWidget *>().isEmpty());
    QVERIFY(!environment::isLoaded());
    // Start-up stopped before the listener.
    QVERIFY(!DeepLinkService::isListening());
}

void TestStartup::rootWrapsTheNavigatorInBothGates()
{
    // The listener's port is taken: start-up goes on without it.
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress(QHostAddress::LocalHost), 0));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No se pudo abrir el receptor")));

    QWidget window;
    MainApp *app = startApp(&window, {environment::defaultAssetPath(), squatter.serverPort()});
    QVERIFY(app);
    QVERIFY(environment::isLoaded());
    QVERIFY(!DeepLinkService::isListening());
    QCOMPARE(window.windowTitle(), QStringLiteral("Gestión Quelvara"));

    // Outermost first: update gate, contract gate, navigator.
    ActualizacionGate *update = app->actualizacionGate();
    QVERIFY(update);
    QCOMPARE(update->parentWidget(), app);
    QCOMPARE(update->buildNumber(), 3);
    QCOMPARE(update->child(), app->contratoGate());
    QCOMPARE(app->contratoGate()->child(), app->navigator());
    QCOMPARE(app->findChildren<ActualizacionGate *>().size(), 1);
    QCOMPARE(app->findChildren<ContratoGate *>().size(), 1);
    QCOMPARE(app->findChildren<AppNavigator *>().size(), 1);

    AppNavigator *nav = app->navigator();
    QCOMPARE(nav->depth(), 1);
    auto *splash = qobject_cast<SplashScreen *>(nav->currentPage());
    QVERIFY(splash);
    QCOMPARE(AppNavigator::of(splash), nav);

    // The light theme is the application's.
    QCOMPARE(QApplication::palette().color(QPalette::Window), rgb(AppColors::page));
    QCOMPARE(QApplication::font().family(), QStringLiteral("PT Sans"));

    // Shown, and the window drawn again, only once the splash has settled on what it shows.
    QVERIFY(app->isHidden());
    QVERIFY(!window.updatesEnabled());

    // The splash fills the window on the deep background.
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(app->isVisible());
    QVERIFY(window.updatesEnabled());
    QCOMPARE(splash->size(), window.size());
    QCOMPARE(pixel(splash, QPoint(5, 5)), rgb(AppColors::deep));
    QVERIFY(splash->brand()->isVisible());
}

// A root view gone while its window waits for its first page gives the window back its frames.
void TestStartup::rootGoneBeforeItsFirstPageLeavesTheWindowDrawn()
{
    QWidget window;
    delete new MainApp(&window);
    QVERIFY(window.updatesEnabled());
}

void TestStartup::navigatorKeepsThePageStack()
{
    AppNavigator nav;
    QSignalSpy removed(&nav, &AppNavigator::pageRemoved);
    QSignalSpy changed(&nav, &AppNavigator::currentPageChanged);
    const auto page = [](const char *name) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    const auto names = [&nav]() {
        QStringList out;
        for (QWidget *p : nav.pages())
            out << p->objectName();
        return out.join(QLatin1Char(' '));
    };

    QWidget *home = page("home");
    nav.push(home);
    QVERIFY(!nav.canPop());
    QVERIFY(!nav.pop()); // the only page stays
    QCOMPARE(nav.currentPage(), home);

    QPointer<QWidget> a = page("a");
    nav.push(a);
    nav.push(page("b"));
    QCOMPARE(names(), QStringLiteral("home a b"));
    QVERIFY(nav.pop());
    QCOMPARE(nav.currentPage(), a.data());
    QCOMPARE(changed.size(), 4);

    nav.replace(page("c"));
    QCOMPARE(names(), QStringLiteral("home c"));
    QVERIFY(a); // removed pages go later, not at once
    QTRY_VERIFY(a.isNull());

    nav.push(page("d"));
    nav.pushAndRemoveUntil(page("e"), [home](QWidget *p) { return p == home; });
    QCOMPARE(names(), QStringLiteral("home e"));

    nav.push(page("f"));
    nav.push(page("g"));
    QVERIFY(nav.removePage(nav.pages().at(1)));
    QCOMPARE(names(), QStringLiteral("home f g"));
    nav.removeUntil([home](QWidget *p) { return p == home; });
    QCOMPARE(names(), QStringLiteral("home"));

    // A page replaced where it stands, under another one: the shown page stays shown.
    QWidget *k = page("k");
    nav.push(k);
    QWidget *l = page("l");
    nav.push(l);
    const qsizetype cambios = changed.size();
    QVERIFY(nav.replace(k, page("m")));
    QCOMPARE(names(), QStringLiteral("home m l"));
    QCOMPARE(nav.currentPage(), l);
    QCOMPARE(changed.size(), cambios);
    QVERIFY(nav.replace(l, page("n"))); // the shown one: as replace()
    QCOMPARE(names(), QStringLiteral("home m n"));
    QPointer<QWidget> huerfana = page("o");
    QVERIFY(!nav.replace(l, huerfana)); // gone already: nothing changes, the new page goes
    QCOMPARE(names(), QStringLiteral("home m n"));
    QTRY_VERIFY(huerfana.isNull());
    nav.removeUntil([home](QWidget *p) { return p == home; });

    nav.push(page("h"));
    nav.pushAndRemoveUntil(page("i"));
    QCOMPARE(names(), QStringLiteral("i"));
    QCOMPARE(removed.size(), 13);

    // A page deleted from outside leaves the stack.
    QWidget *j = page("j");
    nav.push(j);
    delete j;
    QCOMPARE(names(), QStringLiteral("i"));
    QCOMPARE(nav.currentPage()->objectName(), QStringLiteral("i"));
}

// A page that names its first field as its focus proxy opens with the keyboard there, pushed or
// uncovered again.
void TestStartup::pageOpensOnItsFirstField()
{
    AppNavigator nav;
    auto pagina = [](QLineEdit *&campo) {
        auto *p = new QWidget;
        auto *columna = new QVBoxLayout(p);
        columna->addWidget(new QPushButton(QStringLiteral("Volver")));
        campo = new QLineEdit;
        columna->addWidget(campo);
        p->setFocusProxy(campo);
        return p;
    };
    QLineEdit *primero = nullptr;
    nav.push(pagina(primero));
    nav.resize(600, 400);
    nav.show();
    nav.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&nav));
    QCOMPARE(QApplication::focusWidget(), primero);

    QLineEdit *segundo = nullptr;
    nav.push(pagina(segundo));
    QVERIFY(testkit::waitUntil([&]() { return QApplication::focusWidget() == segundo; }));
    nav.pop();
    QVERIFY(testkit::waitUntil([&]() { return QApplication::focusWidget() == primero; }));
}

void TestStartup::esEscritorio_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<int>("brand");
    QTest::newRow("900") << 900 << true << 112;
    QTest::newRow("899") << 899 << false << 88;
}

void TestStartup::esEscritorio()
{
    QFETCH(int, width);
    QFETCH(bool, desktop);
    QFETCH(int, brand);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *splash = new SplashScreen;
    layout->addWidget(splash);
    auto *deep = new QWidget(splash); // any view of the window
    window.resize(width, 600);
    QCOMPARE(::esEscritorio(deep), desktop);
    QCOMPARE(splash->brandSize(), brand);
    QVERIFY(!::esEscritorio(nullptr));
}

// Every placeholder of the sheets' templates is filled, and the rules' blocks stay whole.
void TestStartup::themeSheetsAreFilled()
{
    for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
        const QString &sheet = theme.styleSheet;
        QVERIFY(!sheet.isEmpty());
        const auto left = QRegularExpression(QStringLiteral("\\{[A-Za-z]+\\}")).match(sheet);
        QVERIFY2(!left.hasMatch(), qPrintable(left.captured()));
        QCOMPARE(sheet.count(QLatin1Char('{')), sheet.count(QLatin1Char('}')));
        QVERIFY(sheet.contains(QStringLiteral("\"%1\"").arg(AppTheme::fontFamily())));
    }
}

void TestStartup::themePalettes()
{
    const AppTheme light = AppTheme::light();
    QCOMPARE(light.brightness, AppTheme::Brightness::Light);
    QCOMPARE(light.palette.color(QPalette::Window), rgb(AppColors::page));
    QCOMPARE(light.palette.color(QPalette::Base), rgb(AppColors::white));
    QCOMPARE(light.palette.color(QPalette::Highlight), rgb(AppColors::purple));
    QCOMPARE(light.palette.color(QPalette::WindowText), rgb(AppColors::darkPurple));
    QCOMPARE(light.font.family(), QStringLiteral("PT Sans"));

    const AppTheme dark = AppTheme::dark();
    QCOMPARE(dark.brightness, AppTheme::Brightness::Dark);
    QCOMPARE(dark.palette.color(QPalette::Window), rgb(AppColors::deep));
    QCOMPARE(dark.palette.color(QPalette::Highlight), rgb(AppColors::coral));
    QCOMPARE(dark.palette.color(QPalette::ButtonText), rgb(AppColors::lavender));
    QCOMPARE(dark.font.family(), QStringLiteral("PT Sans"));
}

void TestStartup::themeStylesTheControls()
{
    AppTheme::light().applyToApplication();

    QWidget window;
    window.resize(400, 600);
    auto *layout = new QVBoxLayout(&window);
    auto *card = new QFrame;
    card->setProperty("card", true);
    card->setFixedSize(120, 80);
    auto *primary = new QPushButton(QStringLiteral("Ingresar"));
    primary->setProperty("class", QStringLiteral("primary"));
    auto *outlined = new QPushButton(QStringLiteral("Cancelar"));
    outlined->setProperty("class", QStringLiteral("outlined"));
    auto *field = new QLineEdit;
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    auto *divider = new QFrame;
    divider->setProperty("divider", true);
    auto *lightLabel = new QLabel(QStringLiteral("Residentes"));
    // The dark subtree is themed first and filled afterwards, the way a screen builds itself.
    auto *darkPane = new QWidget;
    AppTheme::dark().applyTo(darkPane);
    auto *paneLayout = new QVBoxLayout(darkPane);
    auto *darkLabel = new QLabel(QStringLiteral("Iniciar sesión"));
    auto *secondary = new QLabel(QStringLiteral("o"));
    secondary->setProperty("secondary", true);
    auto *darkField = new QLineEdit;
    for (QWidget *w : {static_cast<QWidget *>(darkLabel), static_cast<QWidget *>(secondary),
                       static_cast<QWidget *>(darkField)})
        paneLayout->addWidget(w);
    for (QWidget *w :
         {static_cast<QWidget *>(card), static_cast<QWidget *>(primary), static_cast<QWidget *>(outlined),
          static_cast<QWidget *>(field), static_cast<QWidget *>(rule), static_cast<QWidget *>(divider),
          static_cast<QWidget *>(lightLabel), darkPane})
        layout->addWidget(w);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Buttons: at least 64 by 48; the primary one filled purple with bold 15 px text.
    QCOMPARE(primary->height(), 48);
    QVERIFY(primary->width() >= 64);
    QCOMPARE(primary->font().pixelSize(), 15);
    QVERIFY(primary->font().bold());
    QCOMPARE(pixel(primary, primary->rect().center() + QPoint(0, 18)), rgb(AppColors::purple));
    QCOMPARE(outlined->height(), 48);
    QCOMPARE(pixel(outlined, QPoint(outlined->width() / 2, 0)), rgb(AppColors::border));

    // Cards: white with a light border, rounded (the corner shows what lies under the card).
    QCOMPARE(pixel(card, QPoint(60, 40)), rgb(AppColors::white));
    QCOMPARE(pixel(card, QPoint(60, 0)), rgb(AppColors::border));
    QVERIFY(pixel(card, QPoint(0, 0)) != rgb(AppColors::border));

    // Dividers: 1 px rules in the border colour.
    for (QFrame *line : {rule, divider}) {
        QCOMPARE(line->height(), 1);
        QCOMPARE(pixel(line, QPoint(line->width() / 2, 0)), rgb(AppColors::border));
    }

    // Text fields: white on the light page; the dark subtree keeps its own unfilled field.
    QCOMPARE(pixel(field, QPoint(field->width() / 2, field->height() / 2)), rgb(AppColors::white));
    QCOMPARE(pixel(field, QPoint(field->width() / 2, 0)), rgb(AppColors::border));
    QCOMPARE(pixel(darkPane, QPoint(2, 2)), rgb(AppColors::deep));
    QCOMPARE(lightLabel->palette().color(QPalette::WindowText), rgb(AppColors::darkPurple));
    QCOMPARE(darkLabel->palette().color(QPalette::WindowText), rgb(AppColors::white));
    QCOMPARE(secondary->palette().color(QPalette::WindowText), rgb(AppColors::lavender));
    QCOMPARE(pixel(darkPane, darkField->geometry().center()), rgb(AppColors::deep));
}

void TestStartup::textRolesFollowThePage_data()
{
    QTest::addColumn<TextRole>("role");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRgb>("color");
    QTest::newRow("title on light") << TextRole::Title << false << AppColors::darkPurple;
    QTest::newRow("caption on light") << TextRole::Caption << false << AppColors::muted;
    QTest::newRow("error on light") << TextRole::Error << false << AppColors::errorText;
    QTest::newRow("title on dark") << TextRole::Title << true << AppColors::white;
    QTest::newRow("caption on dark") << TextRole::Caption << true << AppColors::lavender;
    QTest::newRow("error on dark") << TextRole::Error << true << AppColors::errorOnDark;
}

// A screen names a role; the page it is on (light or dark) gives the colour.
void TestStartup::textRolesFollowThePage()
{
    QFETCH(TextRole, role);
    QFETCH(bool, dark);
    QFETCH(QRgb, color);
    AppTheme::light().applyToApplication();
    QWidget page;
    if (dark)
        AppTheme::dark().applyTo(&page);
    auto *layout = new QVBoxLayout(&page);
    QLabel *label = AppTheme::label(QStringLiteral("Residentes"), role);
    layout->addWidget(label);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(label->palette().color(QPalette::WindowText), rgb(color));
    QCOMPARE(AppTheme::isDark(label), dark);
    QCOMPARE(AppTheme::tone(Tone::Error, label), rgb(dark ? AppColors::errorOnDark : AppColors::error));
}

// Text from the service or from users never turns into markup: not in the theme's labels, not in
// a message, not in a label a screen forgot to set.
void TestStartup::outsideTextIsShownAsItIs()
{
    AppTheme::light().applyToApplication();
    const QString outside = QStringLiteral("<b>x</b>");
    QWidget window;
    window.resize(600, 400);
    auto *layout = new QVBoxLayout(&window);
    auto *bare = new QLabel(outside);
    QLabel *themed = AppTheme::label(outside, TextRole::Body);
    layout->addWidget(bare);
    layout->addWidget(themed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SnackBar *bar = SnackBar::showMessage(&window, outside);
    auto *barLabel = bar->findChild<QLabel *>();
    for (QLabel *l : {bare, themed, barLabel}) {
        QCOMPARE(l->textFormat(), Qt::PlainText);
        QCOMPARE(l->text(), outside);
        // All eight characters take their room: nothing was read as a tag.
        QVERIFY(l->sizeHint().width() >= l->fontMetrics().horizontalAdvance(outside));
    }
}

// A message floats over the bottom of the window but not over a button, and lets clicks through;
// on a dark page it is light.
void TestStartup::messageKeepsClearOfButtons()
{
    AppTheme::light().applyToApplication();
    QWidget window;
    window.resize(600, 400);
    auto *page = new QWidget(&window);
    page->setGeometry(window.rect());
    AppTheme::dark().applyTo(page);
    auto *button = new QPushButton(QStringLiteral("Guardar"), page);
    button->setGeometry(100, 330, 400, 48);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SnackBar *bar = SnackBar::showMessage(button, QStringLiteral("Configuración guardada"));
    QVERIFY(!bar->geometry().intersects(button->geometry()));
    QVERIFY(bar->geometry().bottom() < button->geometry().top());
    QVERIFY(bar->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(bar->property("onDark").toBool(), true);
    QCOMPARE(bar->findChild<QLabel *>()->palette().color(QPalette::WindowText), rgb(AppColors::darkPurple));
}

void TestStartup::wheelGoesToThePageUnlessTheControlHasFocus_data()
{
    QTest::addColumn<bool>("spin");
    QTest::addColumn<bool>("focused");
    QTest::newRow("combo, not focused") << false << false;
    QTest::newRow("combo, focused") << false << true;
    QTest::newRow("spin, not focused") << true << false;
    QTest::newRow("spin, focused") << true << true;
}

// Scrolling a page with the pointer over a combo or spin box scrolls the page; the control takes the
// wheel only once it has the focus, and a wheel never gives it the focus.
void TestStartup::wheelGoesToThePageUnlessTheControlHasFocus()
{
    QFETCH(bool, spin);
    QFETCH(bool, focused);
    AppTheme::light().applyToApplication();
    QScrollArea area;
    area.resize(300, 200);
    auto *content = new QWidget;
    content->setFixedSize(280, 1000);
    QWidget *control = nullptr;
    if (spin) {
        auto *box = new QSpinBox(content);
        box->setRange(0, 100);
        box->setValue(50);
        control = box;
    } else {
        auto *box = new QComboBox(content);
        box->addItems({QStringLiteral("Sin configurar"), QStringLiteral("Epson"), QStringLiteral("Hasar")});
        box->setCurrentIndex(1);
        control = box;
    }
    control->setGeometry(10, 60, 200, 48);
    auto *other = new QLineEdit(content);
    other->setGeometry(10, 10, 200, 40);
    area.setWidget(content);
    area.show();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    (focused ? control : other)->setFocus();
    QCOMPARE(control->focusPolicy(), Qt::StrongFocus);

    const auto value = [control]() {
        if (auto *box = qobject_cast<QSpinBox *>(control))
            return box->value();
        return static_cast<QComboBox *>(control)->currentIndex();
    };
    const int before = value();
    const QPoint at = control->rect().center();
    QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As the window system delivers it: a spontaneous event, which the application hands on to the
    // parents when the control leaves it.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(control, &wheel);

    QCOMPARE(value() != before, focused);
    QCOMPARE(area.verticalScrollBar()->value() > 0, !focused);
    QCOMPARE(control->hasFocus(), focused);
}

void TestStartup::focusableControlsShowAFocusRing_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("primary button") << 0;
    QTest::newRow("outlined button") << 1;
    QTest::newRow("icon button") << 2;
    QTest::newRow("sidebar entry") << 3;
    QTest::newRow("home tile") << 4;
    QTest::newRow("check box") << 5;
}

// Keyboard focus can be seen: the focused control looks different from the same control without it.
void TestStartup::focusableControlsShowAFocusRing()
{
    QFETCH(int, kind);
    AppTheme::light().applyToApplication();
    QWidget window;
    window.resize(300, 200);
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit;
    layout->addWidget(first);
    QWidget *control = nullptr;
    switch (kind) {
    case 0:
        control = new PrimaryButton(QStringLiteral("Ingresar"), []() {});
        break;
    case 1: {
        auto *b = new QPushButton(QStringLiteral("Desconectar"));
        b->setProperty("class", QStringLiteral("outlined"));
        control = b;
        break;
    }
    case 2:
        control = new BotonIcono(QStringLiteral("refresh"), rgb(AppColors::purple),
                                 QStringLiteral("Actualizar"));
        break;
    case 3:
        control = new SidebarTile(QStringLiteral("people"), QStringLiteral("Clientes"),
                                  rgb(AppColors::purple), false);
        break;
    case 4:
        control = new AccesoSeccion(QStringLiteral("people"), QStringLiteral("Clientes"),
                                    rgb(AppColors::purple), {});
        break;
    default:
        control = new QCheckBox;
        break;
    }
    layout->addWidget(control);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QVERIFY(!control->hasFocus());
    const QImage without = control->grab().toImage();
    // Reached with the keyboard, as a user does.
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(control->hasFocus());
    QVERIFY(control->grab().toImage() != without);
}

QUELVARA_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
