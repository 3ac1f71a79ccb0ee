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

FileSelector &fileSelector();
UrlLauncher &urlLauncher();
PathProvider &pathProvider();

void registerFileSelector(PlatformChannel &channel);
void registerGoogleSignIn(PlatformChannel &channel);
void registerPathProvider(PlatformChannel &channel);
void registerUrlLauncher(PlatformChannel &channel);

} // namespace appservices
