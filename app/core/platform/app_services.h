#pragma once
// App-side faces of platform services. Screens and services call these, never the channel's method
// names directly; each face is made known at start-up by registerAppPlugins().

#include "core/platform/platform_channel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace appservices {

// No browser could be opened on an address the user needs; the screen offers it to copy.
class DireccionNoAbierta : public std::exception
{
public:
    explicit DireccionNoAbierta(QString url) : url_(std::move(url)) { }
    const char *what() const noexcept override { return "No se pudo abrir el navegador."; }
    const QString &url() const { return url_; }

private:
    QString url_;
};

struct PickedFile
{
    QString name;
    QString path;
    QByteArray bytes;
};

// Open and save dialogs.
class FileSelector
{
public:
    explicit FileSelector(PlatformChannel &channel) : channel_(channel) {}
    // One file (empty when cancelled). `extensions` without dots, e.g. {"csv"}.
    QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList extensions);
    QCoro::Task<QList<PickedFile>> openFiles(QString title, QStringList extensions);
    // Asks where to save and writes `bytes` there; the chosen path, or none when cancelled.
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QStringList extensions,
                                                 QByteArray bytes);

private:
    PlatformChannel &channel_;
};

// Opening addresses in the browser or another application.
class UrlLauncher
{
public:
    explicit UrlLauncher(PlatformChannel &channel) : channel_(channel) {}
    // True when a browser (or another application) took the address.
    QCoro::Task<bool> open(QString url);
    // The same for an address the user needs: when nothing took it, throws DireccionNoAbierta.
    QCoro::Task<void> openOrThrow(QString url);

private:
    PlatformChannel &channel_;
};

// Printing and saving PDF documents through the host's print dialog. Each answers false when the
// user cancelled; a document the host cannot read fails with PlatformException "invalid_pdf".
class Printing
{
public:
    explicit Printing(PlatformChannel &channel) : channel_(channel) {}
    // The print preview of `pdf` under the job name `name` (e.g. "Menu 2025-06-02.pdf").
    QCoro::Task<bool> preview(QByteArray pdf, QString name);
    // The print dialog, without preview.
    QCoro::Task<bool> print(QByteArray pdf, QString name);
    // A save dialog that writes the PDF, suggesting `filename`.
    QCoro::Task<bool> share(QByteArray pdf, QString filename);

private:
    PlatformChannel &channel_;
};

// The application's directories (answered by App itself from QStandardPaths).
class PathProvider
{
public:
    explicit PathProvider(PlatformChannel &channel) : channel_(channel) {}
    QCoro::Task<QString> documentsDirectory();
    QCoro::Task<QString> temporaryDirectory();

private:
    PlatformChannel &channel_;
};

// Short sounds. One player per owner (the cart keeps one for its beep); it lives as long as its owner.
class AudioPlayer
{
public:
    explicit AudioPlayer(PlatformChannel &channel = PlatformChannel::instance()) : channel_(channel) {}
    // Starts playing a resource (":/assets/audio/beep.wav") and returns at once: nobody waits for
    // the sound, and a host without sound (or without the asset) only leaves a line in the log.
    void play(const QString &asset);

private:
    PlatformChannel &channel_;
};

FileSelector &fileSelector();
UrlLauncher &urlLauncher();
Printing &printing();
PathProvider &pathProvider();

void registerFileSelector(PlatformChannel &channel);
void registerGoogleSignIn(PlatformChannel &channel);
void registerPathProvider(PlatformChannel &channel);
void registerPrinting(PlatformChannel &channel);
void registerUrlLauncher(PlatformChannel &channel);

} // namespace appservices
