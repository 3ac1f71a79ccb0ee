/*
 * Lets a test that blocks on one thread still see the program go on: the waits here turn the Qt
 * event loop between checks, so network replies, timers and dialogs get their turn. waitUntil() is
 * the base of that, and hastaQue() and responderPregunta() only give it a condition. Others
 * measure the process, take pictures, run tools or read the accessible tree, and most report
 * trouble through what they return.
 */
#include "test_helpers.h"
#include "core/json/json.h"
#include "core/network/api_client.h"
#include "preguntas.h"
#include "fake_clock.h"

#include <QFile>
#include <QAccessible>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QTest>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace testkit {

namespace detail {

// QTest::qFail() only records the failure and returns, so the exception is what leaves run().
void timedOut(std::chrono::milliseconds limit, const std::source_location &where)
{
    const QByteArray message = QByteArrayLiteral("the coroutine did not end within ")
            + QByteArray::number(qint64(limit.count())) + QByteArrayLiteral(" ms");
    QTest::qFail(message.constData(), where.file_name(), int(where.line()));
    throw RunTimedOut(message.toStdString());
}

} // namespace detail

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Characters such as "é" (233) and control characters such as a line break take the other
        // branch: the widget receives them as the text of an unknown key, so a line break is not a
        // press of Return.
        if (c.unicode() < 128 && c.isPrint())
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

static QByteArray verbOf(const QNetworkReply &reply)
{
    switch (reply.operation()) {
    case QNetworkAccessManager::GetOperation: return "GET";
    case QNetworkAccessManager::PutOperation: return "PUT";
    case QNetworkAccessManager::PostOperation: return "POST";
    case QNetworkAccessManager::DeleteOperation: return "DELETE";
    case QNetworkAccessManager::HeadOperation: return "HEAD";
    // A request with a custom verb, such as PATCH, has no operation of its own; Qt keeps its verb
    // in this attribute.
    default: return reply.request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

int requestsUnderWay(const QObject &client, const QByteArray &method, const QString &path)
{
    // The search goes down through all descendants, so it finds replies owned by a network manager
    // that the client owns in turn.
    const auto replies = client.findChildren<QNetworkReply *>();
    return int(std::count_if(replies.cbegin(), replies.cend(), [&](const QNetworkReply *r) {
        // The path is compared by its ending and without the query: "/ventas" also matches
        // "/api/ventas?page=2".
        return !r->isFinished() && (method.isEmpty() || verbOf(*r) == method) && r->url().path().endsWith(path);
    }));
}

bool hastaQue(FakeClock &reloj, const std::function<bool()> &listo, const std::function<bool()> &quieto)
{
    // The clock moves inside the condition, so waitUntil() turns the event loop after each advance
    // and the retry it released can leave before the next check.
    return waitUntil([&] {
        if (listo())
            return true;
        if (quieto())
            reloj.advance(std::chrono::seconds(7));
        return false;
    });
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // The condition gets one last check after the limit, so it may run twice in a row with no
        // events between; a condition with side effects must bear that.
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Gives up the processor between checks and also carries out pending deleteLater() calls,
        // which processEvents() alone may leave waiting.
        QTest::qWait(5);
    }
    return true;
}

// Gives a field of the process's status in bytes, or 0 when the file or the field is not there.
static qint64 statusField(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel writes the figure in kB: "VmRSS: 2048 kB" becomes "2048 kB" without its
        // prefix, then 2048, then 2097152 bytes.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

qint64 residentMemory()
{
    return statusField("VmRSS");
}

qint64 peakMemory()
{
    return statusField("VmHWM");
}

void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 asks the kernel to reset the peak. If the file cannot be opened, the old peak
    // stays and a later measure includes it.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

QString carpetaFotos()
{
    return qEnvironmentVariable("QUELVARA_SHOTS");
}

bool foto(QWidget *widget, const QString &name)
{
    const QString folder = carpetaFotos();
    // Without a folder the call succeeds, so ordinary runs pass through the same tests without
    // taking pictures.
    if (folder.isEmpty() || !widget)
        return true;
    QWidget *window = widget->window();
    if (!window->isVisible())
        window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QDir().mkpath(folder);
    const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QTest::qWait(300); // let the server draw what the last events changed
        // ImageMagick's import reads the window by its X id and exits with 0 when it succeeded.
        return QProcess::execute(QStringLiteral("import"),
                                 {QStringLiteral("-window"), QString::number(window->winId()), file})
               == 0;
    }
    QCoreApplication::processEvents();
    return window->grab().save(file);
}

void avisarQueResponde(ApiClient &client)
{
    try {
        run(client.get(QStringLiteral("/")));
    } catch (const RequestError &e) {
        // An error that carries a reply, even a refusal, proves that the service was reached; one
        // without a reply goes on to the test.
        if (!e.hasReply())
            throw;
    }
    QVERIFY2(!client.sinRespuesta(), "the service did not answer");
}

QString salidaDe(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.start(programa, args);
    // False also when the program could not start, in which case the error output in the text is
    // empty.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("<falló %1: %2>").arg(programa, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace testkit

namespace {

// Reads a node and then its children, depth first, and counts them: a window with two childless
// buttons gives 3. The answers are dropped because asking is the point. A null or invalid node
// counts 0, and the depth limit ends the walk even if a child leads back to its parent.
int leerNodo(QAccessibleInterface *nodo, int profundidad)
{
    if (!nodo || !nodo->isValid() || profundidad > 40)
        return 0;
    (void)nodo->text(QAccessible::Name);
    (void)nodo->text(QAccessible::Description);
    (void)nodo->role();
    (void)nodo->state();
    (void)nodo->rect();
    (void)QAccessible::uniqueId(nodo);
    int leidos = 1;
    for (int i = 0; i < nodo->childCount(); ++i)
        leidos += leerNodo(nodo->child(i), profundidad + 1);
    return leidos;
}

} // namespace

int testkit::leerArbolAccesible(QWidget *widget)
{
    return leerNodo(QAccessible::queryAccessibleInterface(widget), 0);
}

QString testkit::responderPregunta(QWidget *widget, bool si)
{
    QDialog *pregunta = nullptr;
    const bool vino = waitUntil([&]() {
        if (!widget)
            return false;
        // Hidden dialogs are passed over, since one already answered may still await deletion.
        // With several shown, the last one found is answered.
        for (QDialog *d : widget->window()->findChildren<QDialog *>())
            if (d->isVisible()
                && (d->findChild<QPushButton *>(QStringLiteral("si")) || d->objectName() == QLatin1String("dialogoPregunta")))
                pregunta = d;
        return pregunta != nullptr;
    });
    if (!vino)
        return {};
    auto *titulo = pregunta->findChild<QLabel *>(QStringLiteral("dialogoTitulo"));
    // The title is copied before the click, which may close and delete the dialog.
    const QString texto = titulo ? titulo->text() : pregunta->windowTitle();
    // The button's presence, not the dialog's name, decides which pair of answers applies: with
    // `si` false, a dialog without it gets "cancelar".
    const bool borrar = pregunta->findChild<QPushButton *>(QStringLiteral("si")) != nullptr;
    pregunta->findChild<QPushButton *>(borrar ? (si ? QStringLiteral("si") : QStringLiteral("no"))
                                              : (si ? QStringLiteral("confirmar") : QStringLiteral("cancelar")))
            ->click();
    return texto;
}
