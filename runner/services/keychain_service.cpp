#include "services/native_services.h"
#include "services/service_kit.h"
#include "services/service_registrations.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <QCoro/QCoroFuture>

#include <atomic>
#include <memory>
#include <optional>

namespace nativeservices {

namespace {

// Jobs asked and not answered yet: a job's answer, and what it logs, may come late on the
// keychain's thread.
std::atomic<int> trabajosEnCurso {0};

// Every entry of the application lives under this one service name.
const QString kKeychainService = QStringLiteral("quelvara");

enum class Operation { Read, Write, Delete };

PlatformResult errorFor(const QKeychain::Job &job)
{
    const char *code = platform::codes::kKeychainError;
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        code = platform::codes::kKeychainUnavailable;
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        code = platform::codes::kKeychainAccessDenied;
        break;
    default:
        break;
    }
    // The key and the value never go to the log; the backend's text names neither.
    qCWarning(lcNative) << "keychain job failed with error" << int(job.error());
    return PlatformResult::error(QString::fromLatin1(code), job.errorString());
}

PlatformResult answerOf(Operation operation, const QKeychain::Job &job)
{
    if (job.error() == QKeychain::EntryNotFound && operation != Operation::Write)
        return PlatformResult::ok(); // a missing entry reads as none; deleting it is done already
    if (job.error() != QKeychain::NoError)
        return errorFor(job);
    if (operation == Operation::Read)
        return PlatformResult::ok(static_cast<const QKeychain::ReadPasswordJob &>(job).textData());
    return PlatformResult::ok();
}

// One job's answer, given once. A job that never ran (the application ended first) answers
// "unavailable".
class Respuesta
{
public:
    Respuesta()
    {
        ++trabajosEnCurso;
        promesa_.start();
    }
    Respuesta(const Respuesta &) = delete;
    Respuesta &operator=(const Respuesta &) = delete;
    ~Respuesta()
    {
        if (!dada_)
            dar(unavailable());
    }

    QFuture<PlatformResult> future() { return promesa_.future(); }
    void dar(PlatformResult resultado)
    {
        dada_ = true;
        promesa_.addResult(std::move(resultado));
        promesa_.finish();
        --trabajosEnCurso;
    }

private:
    QPromise<PlatformResult> promesa_;
    bool dada_ = false;
};

// The keychain works on a thread of its own for the whole run: its jobs run there one after
// another, in the order they were asked (the keychain library queues them), so the secret
// service's round trips and the key exchange that opens its session never hold up the window, and
// the first read can start before the window is made. The answers are awaited on the UI thread,
// where every member here is called.
class HiloDelLlavero
{
public:
    static HiloDelLlavero &instancia()
    {
        static HiloDelLlavero *hilo = nullptr;
        if (!hilo) {
            hilo = new HiloDelLlavero;
            // The thread ends with the application; jobs still waiting answer "unavailable".
            qAddPostRoutine([]() {
                hilo->hilo_.quit();
                hilo->hilo_.wait();
            });
        }
        return *hilo;
    }

    QFuture<PlatformResult> ejecutar(Operation operation, const QString &key, const QString &value = {})
    {
        auto respuesta = std::make_shared<Respuesta>();
        QFuture<PlatformResult> future = respuesta->future();
        QMetaObject::invokeMethod(
                contexto_,
                [contexto = contexto_, operation, key, value, respuesta]() {
                    QKeychain::Job *job = nullptr;
                    switch (operation) {
                    case Operation::Read:
                        job = new QKeychain::ReadPasswordJob(kKeychainService, contexto);
                        break;
                    case Operation::Write: {
                        auto *write = new QKeychain::WritePasswordJob(kKeychainService, contexto);
                        write->setTextData(value);
                        job = write;
                        break;
                    }
                    case Operation::Delete:
                        job = new QKeychain::DeletePasswordJob(kKeychainService, contexto);
                        break;
                    }
                    job->setAutoDelete(false);
                    // Never fall back to a plain file when no keychain answers.
                    job->setInsecureFallback(false);
                    job->setKey(key);
                    // The job may still be inside its own signal emission when this runs.
                    QObject::connect(job, &QKeychain::Job::finished, job,
                                     [operation, respuesta](QKeychain::Job *terminado) {
                                         respuesta->dar(answerOf(operation, *terminado));
                                         terminado->deleteLater();
                                     });
                    job->start();
                },
                Qt::QueuedConnection);
        return future;
    }

    void anticipar(const QString &key)
    {
        claveAnticipada_ = key;
        anticipada_ = ejecutar(Operation::Read, key);
    }

    // The answer of the read of `key` started ahead of time, once; none when there was none.
    std::optional<QFuture<PlatformResult>> tomarAnticipada(const QString &key)
    {
        if (!anticipada_ || key != claveAnticipada_)
            return std::nullopt;
        return std::exchange(anticipada_, std::nullopt);
    }

    // A write or a delete of `key` makes the read started ahead of it out of date.
    void olvidarAnticipada(const QString &key)
    {
        if (key == claveAnticipada_)
            anticipada_.reset();
    }

private:
    HiloDelLlavero() : contexto_(new QObject)
    {
        hilo_.setObjectName(QStringLiteral("llavero"));
        contexto_->moveToThread(&hilo_);
        QObject::connect(&hilo_, &QThread::finished, contexto_, &QObject::deleteLater);
        hilo_.start();
    }

    QThread hilo_;
    QObject *contexto_; // lives on the thread; the jobs are its children
    QString claveAnticipada_;
    std::optional<QFuture<PlatformResult>> anticipada_;
};

QCoro::Task<PlatformResult> runJob(Operation operation, QVariantMap args)
{
    const auto key = requiredText(args, QStringLiteral("key"));
    if (!key)
        co_return invalidArgument(QStringLiteral("Falta la clave"));
    QString value;
    if (operation == Operation::Write) {
        const QVariant given = args.value(QStringLiteral("value"));
        if (given.typeId() != QMetaType::QString)
            co_return invalidArgument(QStringLiteral("Falta el valor"));
        value = given.toString();
    }

    HiloDelLlavero &llavero = HiloDelLlavero::instancia();
    std::optional<QFuture<PlatformResult>> respuesta;
    if (operation == Operation::Read)
        respuesta = llavero.tomarAnticipada(*key);
    else
        llavero.olvidarAnticipada(*key);
    if (!respuesta)
        respuesta = llavero.ejecutar(operation, *key, value);
    QFuture<PlatformResult> future = *respuesta;
    co_return co_await future;
}

} // namespace

void registerKeychain(platform::Registrar &registrar, QObject *)
{
    addMethod(registrar, QStringLiteral("keychain.read"),
              [](QVariantMap args) { return runJob(Operation::Read, std::move(args)); });
    addMethod(registrar, QStringLiteral("keychain.write"),
              [](QVariantMap args) { return runJob(Operation::Write, std::move(args)); });
    addMethod(registrar, QStringLiteral("keychain.delete"),
              [](QVariantMap args) { return runJob(Operation::Delete, std::move(args)); });
}

} // namespace nativeservices

void anticiparLecturaDelLlavero(const QString &key)
{
    nativeservices::HiloDelLlavero::instancia().anticipar(key);
}

int trabajosDelLlaveroEnCurso()
{
    return nativeservices::trabajosEnCurso.load();
}
