#pragma once
// Small pieces the native services share: argument readers, a guard that turns a throw into an
// error answer, dialogs awaited without a nested event loop, and blocking file work moved off the
// UI thread.

#include "core/platform/platform_registry.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>

class QDialog;
class QFileDialog;
class QWidget;

// The host's own debug-log category (Runner does not link App's).
Q_DECLARE_LOGGING_CATEGORY(lcNative)

namespace nativeservices {

using platform::PlatformResult;

// An error answer with one of the contract's codes (platform::codes).
PlatformResult failure(const char *code, const QString &message);
PlatformResult invalidArgument(const QString &what);
PlatformResult unavailable();

// A text argument that must be present and non-empty.
std::optional<QString> requiredText(const QVariantMap &args, const QString &key);
// A byte-array argument that must be present.
std::optional<QByteArray> requiredBytes(const QVariantMap &args, const QString &key);

// Wraps a handler so that nothing it throws crosses the boundary.
platform::Handler guarded(QString method, platform::Handler handler);
// Adds a method whose handler is guarded.
void addMethod(platform::Registrar &registrar, const QString &method, platform::Handler handler);

// The window a dialog belongs to: the active window, else the first visible main window, else none.
QWidget *dialogParent();

// Opens `dialog` window-modally (QDialog::open) and waits for its result without a nested event loop.
// A dialog destroyed before it finishes (its window went away) counts as rejected.
QCoro::Task<int> showDialog(QDialog *dialog);

// Runs `fn` on the thread pool and resumes with its result on the calling (UI) thread. `fn` must not
// throw and must be copyable.
template<typename Fn>
QCoro::Task<std::invoke_result_t<Fn>> runInBackground(Fn fn)
{
    using T = std::invoke_result_t<Fn>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, fn]() mutable {
        promise->addResult(fn());
        promise->finish();
    });
    co_return co_await future;
}

// Title, window modality, extension filter, starting folder, size and dates shared by the open and
// save dialogs.
void configureFileDialog(QFileDialog *dialog, const QString &title, const QStringList &extensions);
// The pictures folder for images only, else the documents folder; the home folder where that does
// not exist.
QString startFolderFor(const QStringList &extensions);

// Reads a whole file; none when it cannot be read, or when it holds more than `limit` bytes (0: any).
std::optional<QByteArray> readWholeFile(const QString &path, qint64 limit = 0);
// Writes `bytes` to `path` atomically (replacing the file); the error text, empty on success.
QString writeWholeFile(const QString &path, const QByteArray &bytes);

// Shows a save dialog and writes `bytes` to the chosen path. The path, or none when cancelled;
// an error result when writing fails.
struct SaveOutcome
{
    std::optional<QString> path;
    std::optional<PlatformResult> error;
};
QCoro::Task<SaveOutcome> saveWithDialog(QString title, QString suggestedName, QStringList extensions,
                                        std::optional<QByteArray> bytes);

} // namespace nativeservices
