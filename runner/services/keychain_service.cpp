#include "services/service_kit.h"
#include "services/service_registrations.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <memory>

namespace nativeservices {

namespace {

// Every entry of the application lives under this one service name.
const QString kKeychainService = QStringLiteral("quelvara");

enum class Operation { Read, Write, Delete };

struct JobDeleter
{
    // The job may still be inside its own signal emission when the coroutine resumes.
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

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

QCoro::Task<PlatformResult> runJob(Operation operation, QVariantMap args)
{
    const auto key = requiredText(args, QStringLiteral("key"));
    if (!key)
        co_return invalidArgument(QStringLiteral("Falta la clave"));

    std::unique_ptr<QKeychain::Job, JobDeleter> job;
    switch (operation) {
    case Operation::Read:
        job.reset(new QKeychain::ReadPasswordJob(kKeychainService));
        break;
    case Operation::Write: {
        const QVariant value = args.value(QStringLiteral("value"));
        if (value.typeId() != QMetaType::QString)
            co_return invalidArgument(QStringLiteral("Falta el valor"));
        auto *write = new QKeychain::WritePasswordJob(kKeychainService);
        write->setTextData(value.toString());
        job.reset(write);
        break;
    }
    case Operation::Delete:
        job.reset(new QKeychain::DeletePasswordJob(kKeychainService));
        break;
    }
    job->setAutoDelete(false);
    // Never fall back to a plain file when no keychain answers.
    job->setInsecureFallback(false);
    job->setKey(*key);

    // Listening before start(): a backend may finish at once.
    auto finished = qCoro(job.get(), &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);

    if (job->error() == QKeychain::EntryNotFound && operation != Operation::Write)
        co_return PlatformResult::ok(); // a missing entry reads as none; deleting it is done already
    if (job->error() != QKeychain::NoError)
        co_return errorFor(*job);
    if (operation == Operation::Read)
        co_return PlatformResult::ok(static_cast<QKeychain::ReadPasswordJob *>(job.get())->textData());
    co_return PlatformResult::ok();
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
