/*
 * Answers "audio.play" by passing a sound's URL to a shared library that is loaded only once a
 * sound that exists is asked for. The handler checks the argument; SoundPlayer then turns it into
 * a URL, looks for the file, loads the library if there is no player yet and hands the URL over.
 * The Result that comes back is mapped to a success or to an error code with its message.
 */
#include "services/reproductor_sonido.h"
#include "services/service_kit.h"
#include "services/service_registrations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QUrl>

namespace nativeservices {

namespace {

// Finds the sound and hands it to the sound library, loaded with the first sound.
class SoundPlayer : public QObject
{
public:
    using QObject::QObject;

    enum class Result { Played, NotFound, NoLibrary };

    Result play(const QString &asset)
    {
        const QUrl url = sourceUrl(asset);
        if (!url.isValid() || !exists(url))
            return Result::NotFound;
        // Without a player the load is tried again at the next sound, so one failure is not
        // remembered.
        if (!player_ && !load())
            return Result::NoLibrary;
        // Played means the URL was handed over; nothing comes back here about the playback itself.
        play_(player_, url);
        return Result::Played;
    }

private:
    static QUrl sourceUrl(const QString &asset)
    {
        // ":/a/b.wav" becomes "qrc:/a/b.wav", the URL form of a resource path.
        if (asset.startsWith(QLatin1String(":/")))
            return QUrl(QString(QStringLiteral("qrc") + asset));
        const QUrl url(asset);
        if (url.scheme() == QLatin1String("qrc") || url.scheme() == QLatin1String("file"))
            return url;
        // A Windows path such as "C:/b.wav" parses with the scheme "c", so it also ends up here as
        // a local file.
        return QUrl::fromLocalFile(asset);
    }

    static bool exists(const QUrl &url)
    {
        // QFileInfo takes paths, not qrc URLs: "qrc:/a/b.wav" goes back to ":/a/b.wav".
        const QString path = url.scheme() == QLatin1String("qrc") ? QString(QLatin1Char(':') + url.path())
                                                                  : url.toLocalFile();
        return QFileInfo(path).isFile();
    }

    bool load()
    {
        const QDir here(QCoreApplication::applicationDirPath());
        // Destroying this local QLibrary does not unload the library, so play_ stays valid after
        // the return.
        QLibrary library(here.filePath(QStringLiteral(QUELVARA_BIBLIOTECA_SONIDO)));
        if (!library.load()) {
            qCWarning(lcNative) << "sound library not loaded:" << library.errorString();
            return false;
        }
        // Loaded for the rest of the run: the library is never unloaded.
        const auto create = reinterpret_cast<CrearReproductorFn>(library.resolve(QUELVARA_CREAR_REPRODUCTOR));
        play_ = reinterpret_cast<ReproducirFn>(library.resolve(QUELVARA_REPRODUCIR));
        if (!create || !play_) {
            qCWarning(lcNative) << "sound library without its entry points:" << library.errorString();
            return false;
        }
        player_ = create(this);
        return true;
    }

    QObject *player_ = nullptr;
    ReproducirFn play_ = nullptr;
};

} // namespace

void registerAudio(platform::Registrar &registrar, QObject *owner)
{
    // The owner deletes the player; the QPointer then turns null and a later call answers
    // unavailable.
    QPointer<SoundPlayer> player = new SoundPlayer(owner);
    addMethod(registrar, QStringLiteral("audio.play"),
              [player](QVariantMap args) -> QCoro::Task<PlatformResult> {
                  const auto asset = requiredText(args, QStringLiteral("asset"));
                  if (!asset)
                      co_return invalidArgument(QStringLiteral("Falta el sonido"));
                  if (!player)
                      co_return unavailable();
                  switch (player->play(*asset)) {
                  case SoundPlayer::Result::Played:
                      co_return PlatformResult::ok();
                  case SoundPlayer::Result::NotFound:
                      qCWarning(lcNative) << "sound not found:" << *asset;
                      co_return failure(platform::codes::kNotFound,
                                        QStringLiteral("No se encontró el sonido %1").arg(*asset));
                  case SoundPlayer::Result::NoLibrary:
                      break;
                  }
                  co_return failure(platform::codes::kUnavailable,
                                    QStringLiteral("No se pueden reproducir sonidos en esta computadora"));
              });
}

} // namespace nativeservices
