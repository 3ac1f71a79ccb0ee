// The sign-in screens and the views they share: the failure texts, the form and brand views, the
// frame, and the screens driven against the fake service and the fake keychain.

#include "controllers/mensaje_de_login.h"
#include "core/errors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/company_title.h"
#include "core/widgets/negocio_brand.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/spinner.h"
#include "fake_clock.h"
#include "screens/auth/widgets/auth_layout.h"
#include "screens/auth/widgets/login_widgets.h"
#include "test_helpers.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The raw body is the same JSON written back, so the decoded and raw views of the reply agree. A
// null `body` still gives the raw text "null", not an empty one.
RequestError replyError(int status, const Json &body)
{
    return RequestError::withReply(HttpReply {status, body, QByteArray::fromStdString(body.dump())},
                                   QStringLiteral("HTTP %1").arg(status));
}

} // namespace

// QTest runs the private slots in the order declared; a `_data` slot fills the rows for the test
// of the same name, which then runs once per row.
class TestLoginScreens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void mensajeDeLogin_data();
    void mensajeDeLogin();

    void primaryButtonStates();
    void appTextFieldShowsThreeErrorLines();
    void appTextFieldObscuresAndSubmits();
    void negocioBrandShrinksAndPlays();
    void companyTitleScalesTheRowDown();
    void authLayoutWideAndNarrow();
};

void TestLoginScreens::initTestCase()
{
    // Set once, before the first widget is built, so that every test measures its sizes under the
    // same theme.
    AppTheme::light().applyToApplication();
}

void TestLoginScreens::mensajeDeLogin_data()
{
    // The column holds an exception_ptr so that one table can carry unrelated exception types
    // without slicing them to a common base.
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expected");

    const QString conexion = QStringLiteral("No se pudo conectar con el servidor. Revisá tu conexión.");
    const QString intentos = QStringLiteral("Demasiados intentos. Esperá un minuto y probá de nuevo.");
    const QString generico = QStringLiteral("Ocurrió un error. Intentá de nuevo.");

    QTest::newRow("not a request") << std::make_exception_ptr(FormatError(QStringLiteral("token")))
                                   << generico;
    QTest::newRow("not an app error") << std::make_exception_ptr(std::runtime_error("x")) << generico;
    QTest::newRow("no reply") << std::make_exception_ptr(
            RequestError::noReply(RequestError::NoReplyKind::Timeout, QStringLiteral("timeout")))
                              << conexion;
    // The body has both a message and an email error, so the row passes only when the status is
    // looked at before the body.
    QTest::newRow("429 whatever the body") << std::make_exception_ptr(
            replyError(429, Json {{"message", "Too many"}, {"errors", {{"email", {"Demasiado"}}}}}))
                                           << intentos;
    // The password's error is written first in the JSON, so the email must be chosen by its field
    // and not by its place.
    QTest::newRow("email before password") << std::make_exception_ptr(replyError(
            422,
            Json {{"message", "Datos inválidos"},
                  {"errors", {{"password", {"Contraseña corta"}}, {"email", {"Email inválido"}}}}}))
                                           << QStringLiteral("Email inválido");
    QTest::newRow("password") << std::make_exception_ptr(
            replyError(422, Json {{"errors", {{"password", {"Contraseña corta"}}, {"nombre", {"Falta"}}}}}))
                              << QStringLiteral("Contraseña corta");
    // An error under a field other than email and password gives a general hint instead of its own
    // text.
    QTest::newRow("other fields only: check the data")
            << std::make_exception_ptr(replyError(422, Json {{"errors", {{"nombre", {"Falta"}}}}}))
            << QStringLiteral("Revisá los datos ingresados.");
    QTest::newRow("general message") << std::make_exception_ptr(
            replyError(401, Json {{"message", "Credenciales incorrectas."}}))
                                     << QStringLiteral("Credenciales incorrectas.");
    // With a null body there is neither a field error nor a message to show, which leaves the
    // generic text.
    QTest::newRow("no body") << std::make_exception_ptr(replyError(500, Json())) << generico;
}

void TestLoginScreens::mensajeDeLogin()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expected);
    // The leading `::` is needed: inside the class the plain name finds the slot, which takes no
    // arguments, and hides the free function.
    QCOMPARE(::mensajeDeLogin(error), expected);
}

void TestLoginScreens::primaryButtonStates()
{
    // Declared before the button, whose action keeps a reference to it, so it outlives that
    // action.
    int runs = 0;
    PrimaryButton button(QStringLiteral("Ingresar"));
    button.resize(300, 48);
    button.show();
    QVERIFY(!button.isEnabled()); // no action
    QCOMPARE(button.text(), QStringLiteral("Ingresar"));

    button.setAction([&]() { ++runs; });
    QVERIFY(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 1);

    button.setBusy(true);
    QVERIFY(!button.isEnabled());
    QVERIFY(button.text().isEmpty());
    QVERIFY(button.spinner()->isVisible());
    QVERIFY(button.spinner()->isSpinning());
    // The action is still set, but a disabled widget drops mouse events, so the count stays at 1.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 1);

    button.setBusy(false);
    QVERIFY(button.isEnabled());
    QVERIFY(!button.spinner()->isVisible());
    QCOMPARE(button.text(), QStringLiteral("Ingresar"));
    // Going busy and back must leave the height as `resize` set it.
    QCOMPARE(button.height(), 48);
}

void TestLoginScreens::appTextFieldShowsThreeErrorLines()
{
    AppTextField field(QStringLiteral("Email"));
    field.resize(360, field.heightForWidth(360));
    // The height without an error, which the field must return to once the error is cleared.
    const int plain = field.heightForWidth(360);
    field.setErrorText(QStringLiteral("uno\ndos\ntres\ncuatro\ncinco"));
    QCOMPARE(field.shownErrorLines(), (QStringList {"uno", "dos", "tres"}));
    const int withError = field.heightForWidth(360);
    QVERIFY(withError > plain);

    // A long error wraps, and is cut at three lines too.
    field.setErrorText(QString(QStringLiteral("palabra ")).repeated(80));
    // 80 words of 8 characters are 640 characters, far more than three lines at this width. The
    // height must equal that of the three explicit lines, so the cut bounds the field's growth.
    QCOMPARE(field.shownErrorLines().size(), 3);
    QCOMPARE(field.heightForWidth(360), withError);

    field.setErrorText(std::nullopt);
    QVERIFY(field.shownErrorLines().isEmpty());
    QCOMPARE(field.heightForWidth(360), plain);
}

void TestLoginScreens::appTextFieldObscuresAndSubmits()
{
    int submits = 0;
    AppTextFieldOptions options;
    options.obscure = true;
    options.onSubmit = [&]() {
        ++submits;
    };
    AppTextField field(QStringLiteral("Contraseña"), options);
    field.resize(360, 80);
    field.show();
    // Checked while the field is empty and before it gets the focus, the state in which the label
    // rests in place.
    QVERIFY(!field.isLabelFloating());
    field.lineEdit()->setFocus();
    testkit::typeText(field.lineEdit(), QStringLiteral(" clave "));
    QVERIFY(field.isLabelFloating());
    QCOMPARE(field.text(), QStringLiteral(" clave ")); // as typed
    // Seven bullets: the five letters of "clave" and the blank on each side, so masking does not
    // trim the text either.
    QCOMPARE(field.lineEdit()->displayText(), QString(7, QChar(0x2022)));
    QVERIFY(field.lineEdit()->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    QCOMPARE(submits, 1);

    // Only the display changes; the blanks typed around the word are still there.
    field.setObscure(false);
    QCOMPARE(field.lineEdit()->displayText(), QStringLiteral(" clave "));
}

void TestLoginScreens::negocioBrandShrinksAndPlays()
{
    FakeClock clock;
    // The clock goes in before the brand is built, so the animation runs on it. Locals are
    // destroyed in reverse order, so the pane goes first, then the installation, then the clock.
    FakeClock::Installed installed(clock);

    QWidget pane;
    auto *layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *brand = new NegocioBrand(100);
    layout->addWidget(brand);
    layout->addStretch(1);
    pane.resize(600, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    // In a pane 600 wide the box stops at 460; at 300, below, it takes the whole width.
    QCOMPARE(brand->boxWidth(), 460.0);

    pane.resize(300, 600);
    // The new width reaches the child through the event loop, so it is waited for and not read at
    // once.
    QTRY_COMPARE(brand->width(), 300);
    QCOMPARE(brand->boxWidth(), 300.0);
    // Here the minimum is 171 + 20 = 191 pixels.
    QVERIFY(brand->height() >= qRound(0.57 * 300 + 0.2 * 100));

    // The animation plays while shown, on the clock, and stops when hidden.
    QVERIFY(brand->frameCount() > 1);
    QVERIFY(brand->isPlaying());
    const int first = brand->currentFrame();
    clock.advance(std::chrono::milliseconds(200));
    QVERIFY(brand->currentFrame() != first);
    // The box shows the animation: not only the lilac fill.
    const QImage shot = brand->grab().toImage();
    // One pixel in three is sampled along a row a quarter of the way down. A plain fill would give
    // a single colour, so more than four distinct ones mean that a picture was drawn.
    QSet<QRgb> colours;
    for (int x = 0; x < shot.width(); x += 3)
        colours.insert(shot.pixel(x, shot.height() / 4));
    QVERIFY2(colours.size() > 4, "the animation is not drawn");
    pane.hide();
    QVERIFY(!brand->isPlaying());
}

void TestLoginScreens::companyTitleScalesTheRowDown()
{
    CompanyTitle logo(40, 12, false);
    QCOMPARE(logo.sizeHint(), QSize(40, 40));

    CompanyTitle row(22, 12, true);
    const qreal natural = row.naturalSize().width();
    // The row must be wider than 37.4 pixels, so that halving it below really forces it to shrink.
    QVERIFY(natural > 22 * 1.7);
    // With ten pixels to spare the scale stays at 1: the row shrinks to fit but does not grow.
    row.resize(qCeil(natural) + 10, row.sizeHint().height());
    QCOMPARE(row.scale(), 1.0);
    // Rounding to a whole pixel moves the ratio a little off one half, hence the tolerance below.
    row.resize(qRound(natural / 2), row.sizeHint().height());
    QVERIFY(qAbs(row.scale() - 0.5) < 0.01);
}

void TestLoginScreens::authLayoutWideAndNarrow()
{
    auto *content = new QWidget;
    auto *layout = new AuthLayout(content, false, true);
    // 900 is still wide and 899, further down, is narrow: together they pin the switch to one
    // exact width.
    layout->resize(900, 700);
    layout->show();
    QVERIFY(QTest::qWaitForWindowExposed(layout));
    QVERIFY(layout->isWide());
    QVERIFY(layout->brandPanel()->isVisible());
    // Brand panel and form pane share the width 5 to 4.
    QVERIFY(qAbs(layout->brandPanel()->width() - 500) <= 2);
    QVERIFY(content->width() <= AuthLayout::kContentMaxWidth);

    layout->resize(899, 700);
    QTRY_VERIFY(!layout->isWide());
    QVERIFY(!layout->brandPanel()->isVisible());
    QVERIFY(layout->findChild<NegocioBrand *>(QStringLiteral("authNarrowBrand"))->isVisible());
    // The narrow layout still has room for the content's full maximum width, so equality is
    // expected here, not just the upper bound.
    QTRY_COMPARE(content->width(), AuthLayout::kContentMaxWidth);
    delete layout;
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it,
// or its meta-object would not link.
QTEST_MAIN(TestLoginScreens)
#include "tst_login_screens.moc"
