#pragma once
// The sound player lives in a library of its own, loaded with the first sound: Qt Multimedia and the
// codecs it brings are about twenty libraries the program need not load, nor look through, to start.
// Its two entry points are resolved by name.

class QObject;
class QUrl;

// A player owned by `owner`; it keeps one effect per sound, so a repeated beep does not load the
// file again.
using CrearReproductorFn = QObject *(*)(QObject *owner);
// Plays `source` (a file or a qrc: address) on a player made by the function above, restarting it
// when it is still (or seemingly) playing; never waits for it to end.
using ReproducirFn = void (*)(QObject *player, const QUrl &source);

#define QUELVARA_CREAR_REPRODUCTOR "quelvara_crear_reproductor"
#define QUELVARA_REPRODUCIR "quelvara_reproducir"
// The library's base name, beside the program.
#define QUELVARA_BIBLIOTECA_SONIDO "QuelvaraSonido"
