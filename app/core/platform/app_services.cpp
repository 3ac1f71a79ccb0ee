/*
 * Turns typed calls into named channel calls and converts the QVariant answers back into Qt
 * values. The register functions create one object per service in file-level pointers, and the
 * accessors hand out references to them, so registration has to come first. The faces keep a
 * reference to the channel, which must therefore outlive them. Errors from invoke() pass through
 * to the caller, except in openOrThrow() and AudioPlayer::play(), which catch and log
 * std::exception. Directory requests make a round trip: their handlers are installed on the
 * channel here as well.
 */
#include "core/platform/app_services.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QStandardPaths>

#include <memory>

namespace appservices {

namespace {

// Registering a service again destroys the previous object, so a reference from an accessor is
// valid only until the next registration of that service.
std::unique_ptr<FileSelector> gFileSelector;
std::unique_ptr<UrlLauncher> gUrlLauncher;
std::unique_ptr<PathProvider> gPathProvider;
std::unique_ptr<Printing> gPrinting;

// Guards the accessors against use before registration. The exception carries the service name,
// such as "printing", whereas a missing handler in invoke() is reported with the full method name,
// such as "printing.print".
template <typename T>
T &required(const std::unique_ptr<T> &p, const char *name)
{
    if (!p)
        throw MissingPluginException(QString::fromLatin1(name));
    return *p;
}

// Converts one entry of the open dialog's answer. A missing key, or a value that is not a map,
// gives empty fields rather than an error, so callers cannot tell these from empty data.
PickedFile toPicked(const QVariant &v)
{
    const QVariantMap m = v.toMap();
    return {m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("path")).toString(),
            m.value(QStringLiteral("bytes")).toByteArray()};
}

} // namespace

// Shares the channel method with openFiles(); only the "multiple" flag differs. The parameters are
// taken by value because the coroutine may outlive the caller's arguments while the dialog is
// open.
QCoro::Task<std::optional<PickedFile>> FileSelector::openFile(QString title, QStringList extensions)
{
    QVariantMap args;
    args.insert(QStringLiteral("multiple"), false);
    args.insert(QStringLiteral("filters"), extensions);
    args.insert(QStringLiteral("title"), title);
    const QVariant r = co_await channel_.invoke(QStringLiteral("file_selector.open"), args);
    const QVariantList files = r.toList();
    if (files.isEmpty())
        co_return std::nullopt;
    // Even if the host answers several files, only the first is used.
    co_return toPicked(files.first());
}

// A cancelled dialog arrives as an empty list and is returned as one, with no separate cancelled
// state.
QCoro::Task<QList<PickedFile>> FileSelector::openFiles(QString title, QStringList extensions)
{
    QVariantMap args;
    args.insert(QStringLiteral("multiple"), true);
    args.insert(QStringLiteral("filters"), extensions);
    args.insert(QStringLiteral("title"), title);
    const QVariant r = co_await channel_.invoke(QStringLiteral("file_selector.open"), args);
    QList<PickedFile> out;
    for (const QVariant &f : r.toList())
        out.append(toPicked(f));
    co_return out;
}

QCoro::Task<std::optional<QString>> FileSelector::saveFile(QString title, QString suggestedName,
                                                           QStringList extensions, QByteArray bytes)
{
    QVariantMap args;
    args.insert(QStringLiteral("suggestedName"), suggestedName);
    args.insert(QStringLiteral("filters"), extensions);
    args.insert(QStringLiteral("title"), title);
    args.insert(QStringLiteral("bytes"), bytes);
    const QVariant r = co_await channel_.invoke(QStringLiteral("file_selector.save"), args);
    // Null and an empty path both count as cancelled, so a returned path is never empty.
    if (r.isNull() || r.toString().isEmpty())
        co_return std::nullopt;
    co_return r.toString();
}

QCoro::Task<bool> UrlLauncher::open(QString url)
{
    QVariantMap args;
    args.insert(QStringLiteral("url"), url);
    const QVariant r = co_await channel_.invoke(QStringLiteral("url_launcher.open"), args);
    co_return r.toBool();
}

// Gives the caller a single failure to handle: an answer of false and a std::exception from open()
// both end in DireccionNoAbierta carrying the address. Only the exception leaves its cause in the
// log.
QCoro::Task<void> UrlLauncher::openOrThrow(QString url)
{
    bool opened = false;
    try {
        opened = co_await open(url);
    } catch (const std::exception &e) {
        qCWarning(lcPlatform) << "No se pudo abrir la dirección:" << e.what();
    }
    // The throw sits outside the try block, otherwise the catch above would swallow it, since
    // DireccionNoAbierta is itself a std::exception.
    if (!opened)
        throw DireccionNoAbierta(url);
}

QCoro::Task<bool> Printing::preview(QByteArray pdf, QString name)
{
    QVariantMap args;
    args.insert(QStringLiteral("bytes"), pdf);
    args.insert(QStringLiteral("name"), name);
    // A null answer converts to false and so reads the same as a cancelled dialog; handler errors
    // arrive as exceptions from invoke() instead.
    co_return (co_await channel_.invoke(QStringLiteral("printing.preview"), args)).toBool();
}

QCoro::Task<bool> Printing::print(QByteArray pdf, QString name)
{
    QVariantMap args;
    args.insert(QStringLiteral("bytes"), pdf);
    args.insert(QStringLiteral("name"), name);
    co_return (co_await channel_.invoke(QStringLiteral("printing.print"), args)).toBool();
}

QCoro::Task<bool> Printing::share(QByteArray pdf, QString filename)
{
    QVariantMap args;
    args.insert(QStringLiteral("bytes"), pdf);
    args.insert(QStringLiteral("filename"), filename);
    co_return (co_await channel_.invoke(QStringLiteral("printing.share"), args)).toBool();
}

QCoro::Task<QString> PathProvider::documentsDirectory()
{
    co_return (co_await channel_.invoke(QStringLiteral("path_provider.documents"))).toString();
}

QCoro::Task<QString> PathProvider::temporaryDirectory()
{
    co_return (co_await channel_.invoke(QStringLiteral("path_provider.temporary"))).toString();
}

void AudioPlayer::play(const QString &asset)
{
    // The coroutine captures the channel pointer instead of this, so the player may be destroyed
    // while the call is still pending. The channel itself must still exist.
    PlatformChannel *channel = &channel_;
    QVariantMap args;
    args.insert(QStringLiteral("asset"), asset);
    launch(nullptr, [channel, args]() -> QCoro::Task<> {
        try {
            co_await channel->invoke(QStringLiteral("audio.play"), args);
        } catch (const std::exception &e) {
            qCDebug(lcPlatform) << "No se pudo reproducir el sonido:" << e.what();
        }
    });
}

FileSelector &fileSelector() { return required(gFileSelector, "file_selector"); }
UrlLauncher &urlLauncher() { return required(gUrlLauncher, "url_launcher"); }
PathProvider &pathProvider() { return required(gPathProvider, "path_provider"); }
Printing &printing() { return required(gPrinting, "printing"); }

void registerFileSelector(PlatformChannel &channel)
{
    gFileSelector = std::make_unique<FileSelector>(channel);
}

void registerUrlLauncher(PlatformChannel &channel)
{
    gUrlLauncher = std::make_unique<UrlLauncher>(channel);
}

void registerPrinting(PlatformChannel &channel)
{
    gPrinting = std::make_unique<Printing>(channel);
}

// Sets up both ends: the face that asks and the handlers that answer. After
// PlatformChannel::clear() the face remains but its handlers are gone, so its calls throw
// MissingPluginException until this runs again.
void registerPathProvider(PlatformChannel &channel)
{
    gPathProvider = std::make_unique<PathProvider>(channel);
    auto answer = [](QStandardPaths::StandardLocation where) {
        // The location is captured by value because the handler runs long after answer() has
        // returned.
        return [where](QVariantMap) -> QCoro::Task<platform::PlatformResult> {
            co_return platform::PlatformResult::ok(QStandardPaths::writableLocation(where));
        };
    };
    channel.setHandler(QStringLiteral("path_provider.documents"), answer(QStandardPaths::DocumentsLocation));
    channel.setHandler(QStringLiteral("path_provider.temporary"), answer(QStandardPaths::TempLocation));
}

void registerGoogleSignIn(PlatformChannel &)
{
    // The browser sign-in is App's own (a loopback listener); nothing to bind yet.
}

} // namespace appservices
