/*
 * Gives the native services their shared tools: error results, argument checks, a guard around
 * handlers, awaitable dialogs and whole-file reading and writing. addMethod wraps a handler in
 * guarded before registering it, so an exception becomes an error answer. A dialog flow creates a
 * QFileDialog under dialogParent, configures it, awaits showDialog and then checks through a
 * QPointer that the dialog still exists. readWholeFile and writeWholeFile block, so the services
 * run them through runInBackground.
 */
#include "services/service_kit.h"

#include "services/qt_texts.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QSaveFile>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

#include <QCoro/QCoroSignal>

#include <exception>

Q_LOGGING_CATEGORY(lcNative, "quelvara.native")

namespace nativeservices {

PlatformResult failure(const char *code, const QString &message)
{
    return PlatformResult::error(QString::fromLatin1(code), message);
}

PlatformResult invalidArgument(const QString &what)
{
    return failure(platform::codes::kInvalidArgument, what);
}

PlatformResult unavailable()
{
    return failure(platform::codes::kUnavailable, QStringLiteral("El servicio ya no está disponible"));
}

std::optional<QString> requiredText(const QVariantMap &args, const QString &key)
{
    // A missing key gives an invalid variant, which fails the type check just as a number does;
    // nothing is converted to text.
    const QVariant v = args.value(key);
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty())
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> requiredBytes(const QVariantMap &args, const QString &key)
{
    // Only the type matters: an empty array is accepted, unlike the empty text that requiredText
    // refuses.
    const QVariant v = args.value(key);
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

platform::Handler guarded(QString method, platform::Handler handler)
{
    return [method = std::move(method),
            handler = std::move(handler)](QVariantMap args) -> QCoro::Task<PlatformResult> {
        // Copies: the std::function holding this lambda may be replaced while the call is suspended.
        const QString name = method;
        const platform::Handler inner = handler;
        try {
            co_return co_await inner(std::move(args));
        } catch (const std::exception &e) {
            qCWarning(lcNative) << name << "threw:" << e.what();
        } catch (...) {
            qCWarning(lcNative) << name << "threw an unknown exception";
        }
        // Reached only after a catch. The caller gets a general message, while the exception's own
        // text goes to the log.
        co_return failure(platform::codes::kHandlerFailed, QStringLiteral("El servicio del sistema falló"));
    };
}

void addMethod(platform::Registrar &registrar, const QString &method, platform::Handler handler)
{
    registrar.addMethod(method, guarded(method, std::move(handler)));
}

// Prefers the active window, so that the dialog opens over the one in use, then the first visible
// main window. Null leaves the dialog without a parent, which configureFileDialog allows for.
QWidget *dialogParent()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isVisible() && qobject_cast<QMainWindow *>(w))
            return w;
    }
    return nullptr;
}

namespace {

// Turns "the dialog finished" and "the dialog went away" into one signal a coroutine can await.
class DialogWatch : public QObject
{
    Q_OBJECT
public:
    explicit DialogWatch(QDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this, &DialogWatch::done);
        // If the parent window takes the open dialog with it, finished may never arrive and the
        // coroutine would stay suspended. Reporting Rejected lets callers treat this as a cancel.
        connect(dialog, &QObject::destroyed, this, [this]() { Q_EMIT done(QDialog::Rejected); });
    }
Q_SIGNALS:
    void done(int result);
};

} // namespace

QCoro::Task<int> showDialog(QDialog *dialog)
{
    DialogWatch watch(dialog);
    // Started before open() so that no emission can be missed; resumes from the event loop.
    auto finished = qCoro(&watch, &DialogWatch::done);
    // open() returns at once and leaves the waiting to the coroutine, where exec() would run a
    // nested event loop.
    dialog->open();
    co_return co_await std::move(finished);
}

std::optional<QByteArray> readWholeFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than the limit is enough to tell "exactly full" from "too big": with a limit
    // of 10, a 10-byte file passes and an 11-byte one yields 11 bytes and is refused. A limit of 0
    // or less reads everything.
    const QByteArray bytes = limit > 0 ? file.read(limit + 1) : file.readAll();
    if (limit > 0 && bytes.size() > limit)
        return std::nullopt;
    // A failed read can return a short or empty array, so the error state is what tells it from a
    // file that is really that short.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Returns the error text, or an empty string on success.
QString writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A sandbox may grant the chosen file only, not a temporary one beside it.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write never reaches commit(), the step that replaces the target. Unless the direct
    // write fallback was in use, the earlier file is then still intact.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

namespace {

QString nameFilterFor(const QStringList &extensions)
{
    QStringList labels;
    QStringList patterns;
    for (const QString &ext : extensions) {
        labels.append(ext.toUpper());
        patterns.append(QStringLiteral("*.") + ext);
    }
    // For png and jpg this gives "PNG, JPG (*.png *.jpg)"; Qt takes the patterns from the
    // parentheses.
    return QStringLiteral("%1 (%2)").arg(labels.join(QStringLiteral(", ")), patterns.join(QLatin1Char(' ')));
}

} // namespace

void configureFileDialog(QFileDialog *dialog, const QString &title, const QStringList &extensions)
{
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    // Callers read selectedFiles() after the dialog has closed, so closing must not delete it;
    // they call deleteLater() themselves.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!extensions.isEmpty())
        dialog->setNameFilter(nameFilterFor(extensions));
    dialog->setDirectory(startFolderFor(extensions));
    localizeFileDialog(dialog);
    // Wide enough for the name, size, type and date columns, within the screen.
    QSize size(900, 560);
    // The parent's screen is preferred, as a dialog not shown yet may report a different one.
    if (const QScreen *screen = dialog->parentWidget() ? dialog->parentWidget()->screen() : dialog->screen())
        size = size.boundedTo(screen->availableSize() * 0.9);
    dialog->resize(size);
    // This view exists only in Qt's own dialog and is found by its object name; without it the
    // column widths are left alone.
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        details->header()->setMinimumSectionSize(80);
        // At the full width of 900 the name column gets 390 pixels, and the rest is left to the
        // other columns.
        details->header()->resizeSection(0, size.width() / 2 - 60);
    }
}

QString startFolderFor(const QStringList &extensions)
{
    static const QStringList images {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp"),
                                     QStringLiteral("svg")};
    // An empty list must not count as "only images", so it starts false and leads to Documents.
    // PNG with jpg leads to Pictures; png with pdf leads to Documents.
    bool onlyImages = !extensions.isEmpty();
    for (const QString &e : extensions)
        onlyImages = onlyImages && images.contains(e.toLower());
    const QString folder = QStandardPaths::writableLocation(onlyImages ? QStandardPaths::PicturesLocation
                                                                      : QStandardPaths::DocumentsLocation);
    // A folder that does not exist would leave the dialog in the process's working folder.
    return QDir(folder).exists() ? folder : QDir::homePath();
}

// The parameters are taken by value because the coroutine still uses them after suspending, when a
// caller's references could be gone. The outcome has three forms: an error, a path, or neither
// when the user cancelled.
QCoro::Task<SaveOutcome> saveWithDialog(QString title, QString suggestedName, QStringList extensions,
                                        std::optional<QByteArray> bytes)
{
    // A name like "Factura 01/02" must not be taken as a folder.
    suggestedName.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));

    QPointer<QFileDialog> dialog = new QFileDialog(dialogParent());
    configureFileDialog(dialog, title, extensions);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Completes a name typed without an extension: with pdf first in the list, "Informe" becomes
    // "Informe.pdf".
    if (!extensions.isEmpty())
        dialog->setDefaultSuffix(extensions.first());
    if (!suggestedName.isEmpty())
        dialog->selectFile(suggestedName);

    const int result = co_await showDialog(dialog);
    QString path;
    if (dialog) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = dialog->selectedFiles().constFirst();
        dialog->deleteLater();
    }
    if (path.isEmpty())
        co_return SaveOutcome(); // cancelled
    // Without bytes the chosen path is the whole answer and no file is touched.
    if (bytes) {
        auto write = [path, data = *bytes]() {
            return writeWholeFile(path, data);
        };
        const QString error = co_await runInBackground(write);
        if (!error.isEmpty()) {
            qCWarning(lcNative) << "could not write the chosen file:" << error;
            SaveOutcome failed;
            failed.error = failure(platform::codes::kWriteFailed,
                                   QStringLiteral("No se pudo guardar el archivo: %1").arg(error));
            co_return failed;
        }
    }
    SaveOutcome saved;
    saved.path = path;
    co_return saved;
}

} // namespace nativeservices

#include "service_kit.moc"
