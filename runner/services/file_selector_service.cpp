/*
 * Serves the open and save file dialogs to platform messages. Opening shows the dialog, checks the
 * sizes, then reads the chosen files in the background and answers with a list of name, path and
 * bytes; one file that fails makes the whole request fail. Saving checks the arguments here and
 * leaves the dialog and the write to saveWithDialog. Cancelling is a success in both cases: an
 * empty list for open, a null value for save.
 */
#include "services/service_kit.h"
#include "services/service_registrations.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace nativeservices {

namespace {

// The most a chosen file may weigh: it is read whole into memory.
constexpr qint64 kMaxOpenedFileBytes = 50 * 1024 * 1024;

QCoro::Task<PlatformResult> openFiles(QVariantMap args)
{
    const bool multiple = args.value(QStringLiteral("multiple")).toBool();
    const QStringList extensions = args.value(QStringLiteral("filters")).toStringList();
    const QString title = args.value(QStringLiteral("title")).toString();

    // The dialog can be destroyed with its parent window while the coroutine is suspended in
    // showDialog. The QPointer then reads as null, paths stays empty and the answer is the same as
    // for a cancelled dialog.
    QPointer<QFileDialog> dialog = new QFileDialog(dialogParent());
    configureFileDialog(dialog, title, extensions);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);

    const int result = co_await showDialog(dialog);
    QStringList paths;
    if (dialog) {
        if (result == QDialog::Accepted)
            paths = dialog->selectedFiles();
        dialog->deleteLater();
    }
    if (!multiple && paths.size() > 1)
        paths = paths.mid(0, 1);

    // A file over the limit is refused before anything is read, naming it.
    for (const QString &path : paths) {
        // A file of exactly the limit passes: 52428800 bytes is accepted, 52428801 is refused.
        if (QFileInfo(path).size() > kMaxOpenedFileBytes) {
            qCWarning(lcNative) << "a chosen file is over the size limit";
            co_return failure(platform::codes::kReadFailed,
                              QStringLiteral("El archivo %1 pesa más de %2 MB: no se puede usar.")
                                      .arg(QFileInfo(path).fileName())
                                      .arg(kMaxOpenedFileBytes / (1024 * 1024)));
        }
    }

    struct Read
    {
        QVariantList files;
        QString failedPath;
    };
    // Runs off the UI thread, so it captures a copy of the paths and touches no widget.
    auto readAll = [paths]() {
        Read out;
        for (const QString &path : paths) {
            // Read no further than the limit, should the file have grown since it was looked at.
            const auto bytes = readWholeFile(path, kMaxOpenedFileBytes);
            if (!bytes) {
                // The first unreadable file ends the loop. The files already read are dropped,
                // since failedPath is checked before files is used.
                out.failedPath = path;
                return out;
            }
            QVariantMap file;
            file.insert(QStringLiteral("name"), QFileInfo(path).fileName());
            file.insert(QStringLiteral("path"), path);
            file.insert(QStringLiteral("bytes"), *bytes);
            out.files.append(file);
        }
        return out;
    };
    const Read read = co_await runInBackground(readAll);
    if (!read.failedPath.isEmpty()) {
        qCWarning(lcNative) << "could not read a chosen file";
        co_return failure(
                platform::codes::kReadFailed,
                QStringLiteral("No se pudo leer el archivo %1").arg(QFileInfo(read.failedPath).fileName()));
    }
    co_return PlatformResult::ok(read.files);
}

QCoro::Task<PlatformResult> saveFile(QVariantMap args)
{
    // Without a "bytes" key the dialog only picks a path and nothing is written. A key holding
    // another type is refused before the dialog is shown.
    std::optional<QByteArray> bytes;
    if (args.contains(QStringLiteral("bytes"))) {
        bytes = requiredBytes(args, QStringLiteral("bytes"));
        if (!bytes)
            co_return invalidArgument(QStringLiteral("El contenido del archivo no es válido"));
    }
    const QString title = args.value(QStringLiteral("title")).toString();
    const QString suggestedName = args.value(QStringLiteral("suggestedName")).toString();
    const QStringList extensions = args.value(QStringLiteral("filters")).toStringList();
    const SaveOutcome outcome = co_await saveWithDialog(title, suggestedName, extensions, bytes);
    if (outcome.error)
        co_return *outcome.error;
    co_return PlatformResult::ok(outcome.path ? QVariant(*outcome.path) : QVariant());
}

} // namespace

void registerFileSelector(platform::Registrar &registrar, QObject *)
{
    addMethod(registrar, QStringLiteral("file_selector.open"), openFiles);
    addMethod(registrar, QStringLiteral("file_selector.save"), saveFile);
}

} // namespace nativeservices
