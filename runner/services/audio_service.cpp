#include "services/service_kit.h"
#include "services/service_registrations.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace nativeservices {

namespace {

// One sound effect per asset, kept so that a repeated beep does not load the file again.
class SoundPlayer : public QObject
{
public:
    using QObject::QObject;

    // False when the asset does not exist.
    bool play(const QString &asset)
    {
        const QUrl url = sourceUrl(asset);
        if (!url.isValid() || !exists(url))
            return false;
        QSoundEffect *effect = effects_.value(url);
        if (!effect) {
            effect = new QSoundEffect(this);
            effect->setSource(url);
            effects_.insert(url, effect);
        }
        // Restart a beep still (or seemingly) playing; never wait for it to end: without an audio
        // device it may claim to play for ever.
        effect->stop();
        effect->play();
        return true;
    }

private:
    static QUrl sourceUrl(const QString &asset)
    {
        if (asset.startsWith(QLatin1String(":/")))
            return QUrl(QString(QStringLiteral("qrc") + asset));
        const QUrl url(asset);
        if (url.scheme() == QLatin1String("qrc") || url.scheme() == QLatin1String("file"))
            return url;
        return QUrl::fromLocalFile(asset);
    }

    static bool exists(const QUrl &url)
    {
        const QString path = url.scheme() == QLatin1String("qrc") ? QString(QLatin1Char(':') + url.path())
                                                                  : url.toLocalFile();
        return QFileInfo(path).isFile();
    }

    QHash<QUrl, QSoundEffect *> effects_;
};

} // namespace

void registerAudio(platform::Registrar &registrar, QObject *owner)
{
    QPointer<SoundPlayer> player = new SoundPlayer(owner);
    addMethod(registrar, QStringLiteral("audio.play"),
              [player](QVariantMap args) -> QCoro::Task<PlatformResult> {
                  const auto asset = requiredText(args, QStringLiteral("asset"));
                  if (!asset)
                      co_return invalidArgument(QStringLiteral("Falta el sonido"));
                  if (!player)
                      co_return unavailable();
                  if (!player->play(*asset)) {
                      qCWarning(lcNative) << "sound not found:" << *asset;
                      co_return failure(platform::codes::kNotFound,
                                        QStringLiteral("No se encontró el sonido %1").arg(*asset));
                  }
                  co_return PlatformResult::ok();
              });
}

} // namespace nativeservices
