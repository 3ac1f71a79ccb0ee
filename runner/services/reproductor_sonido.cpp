#include "services/reproductor_sonido.h"

#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace {

class Reproductor : public QObject
{
public:
    using QObject::QObject;

    void reproducir(const QUrl &source)
    {
        QSoundEffect *effect = effects_.value(source);
        if (!effect) {
            effect = new QSoundEffect(this);
            effect->setSource(source);
            effects_.insert(source, effect);
        }
        // Without an audio device an effect may claim to play for ever: it is restarted, never
        // waited for.
        effect->stop();
        effect->play();
    }

private:
    QHash<QUrl, QSoundEffect *> effects_;
};

} // namespace

extern "C" Q_DECL_EXPORT QObject *quelvara_crear_reproductor(QObject *owner)
{
    return new Reproductor(owner);
}

extern "C" Q_DECL_EXPORT void quelvara_reproducir(QObject *player, const QUrl &source)
{
    static_cast<Reproductor *>(player)->reproducir(source);
}
