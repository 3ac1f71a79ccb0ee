// The host's native services: their registration, the dialogs driven offscreen, the address rule,
// PDF printing, and the main window with App loaded into it.

#include "core/platform/platform_channel.h"
#include "instancia_unica.h"
#include "main_window.h"
#include "registro_pruebas.h"
#include "services/native_services.h"
#include "services/pdf_printing.h"
#include "services/qt_texts.h"
#include "services/service_kit.h"
#include "test_helpers.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QFileSystemModel>
#include <QScreen>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>
#include <QAbstractProxyModel>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using platform::PlatformResult;

namespace {

// Records which registrar each service asked for and which methods it added.
class RecordingRegistry : public platform::Registry
{
public:
    // Keeps each method's name and drops its handler, and ignores events, so registration can be
    // inspected without a service ever being called.
    class Recorder : public platform::Registrar
    {
    public:
        void addMethod(const QString &method, platform::Handler) override { methods.append(method); }
        void sendEvent(const QString &, const QVariantMap &) override { }
        QStringList methods;
    };

    // The name is appended on each call, so a service that asked for its registrar twice would
    // show up twice in order and fail the comparison in registersServicesInOrder.
    platform::Registrar *registrarFor(const QString &serviceName) override
    {
        order.append(serviceName);
        return &recorders[serviceName];
    }

    QStringList order;
    // A std::map does not move its elements when others are inserted, so the pointer returned for
    // one service stays valid while the next ones register. A container that relocates its
    // elements would break that.
    std::map<QString, Recorder> recorders;
};

// A PDF of `pages` pages of the given size, with some text on each.
QByteArray makePdf(int pages, const QPageSize &size)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so bytes has to outlive both the writer and the
    // painter.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(size);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // QPdfWriter already starts on a first page. Calling newPage for i = 0 too would leave a
        // blank page in front and give pages + 1 in total.
        if (i > 0)
            writer.newPage();
        // The position is in device units, 1200 to the inch by default in QPdfWriter: 200 by 400
        // is about 4 by 8 mm from the corner, which also fits on the 80 mm ticket.
        painter.drawText(QPointF(200, 400), QStringLiteral("Página %1").arg(i + 1));
    }
    // Ending the painter makes the writer finish the document. Returning before that would hand
    // over a PDF without its closing part.
    painter.end();
    return bytes;
}

// The visible top-level widget of type T (a dialog is a top-level widget even with a parent).
template<typename T>
T *waitForTopLevel()
{
    // Stays null if the wait runs out, so callers check the result before using it. With several
    // visible matches the last one listed wins, and a dialog left open by an earlier test would
    // match at once: each test has to close its own.
    T *found = nullptr;
    testkit::waitUntil([&found]() {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *w : widgets) {
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                found = t;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace

// Takes the addresses QDesktopServices hands over, so that no test opens a real application.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // One recorder serves the whole run, so a test that counts addresses has to empty this list
    // first.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this slot by the name given as text in initTestCase. Renaming it, or
    // changing its parameter, still compiles and fails only at run time.
    void open(const QUrl &url) { opened.append(url); }
};

// Qt Test runs the slots in the order they are declared, and the tests share one channel, one
// parent window and one temporary folder. That order matters: the main window's test closes
// window_, so the tests that expect it as the parent of a dialog must be declared before it.
class TestNativeServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void registersServicesInOrder();
    void saveDialogWritesTheChosenFile_data();
    void saveDialogWritesTheChosenFile();
    void openDialogReadsTheChosenFiles();
    void openDialogForImagesStartsInPictures();
    void openDialogRefusesAFileOverTheLimit();
    void urlLauncherOpensOnlyAllowedAddresses_data();
    void urlLauncherOpensOnlyAllowedAddresses();
    void badArgumentsAnswerErrors_data();
    void badArgumentsAnswerErrors();
    void answersWithoutDialogs();
    void pdfPagesReachThePrinter_data();
    void pdfPagesReachThePrinter();
    void pdfFileGetsTheDocumentItself();
    void previewShowsTheDocument();
    void qtTextsInArgentineSpanish();
    void mainWindowKeepsItsFrameAndQuitsWhenClosed();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void secondStartAsksTheFirstToShow();
    void secondStartWithAnotherTempFolderFindsTheFirst();

private:
    // For calls that answer by themselves. A call that opens a dialog goes through channel_.invoke
    // instead, because the test has to work the dialog while the answer is still pending.
    QVariant invoke(const QString &method, const QVariantMap &args);

    // A channel of the test's own, apart from PlatformChannel::instance(), which the main window's
    // test fills and clears.
    PlatformChannel channel_;
    QObject owner_;
    QMainWindow window_; // where the dialogs belong
    UrlRecorder urls_;
    QTemporaryDir dir_;
    // Set in initTestCase, which runs before the data functions. badArgumentsAnswerErrors_data
    // relies on that when it puts the path in a row.
    QString wavPath_;
};

// Used both to install the recorder and to take it away. An allowed scheme left out of this list
// would go to the desktop and could start a real application.
const QStringList kSchemes {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("tel"),
                            QStringLiteral("mailto"), QStringLiteral("whatsapp")};

void TestNativeServices::initTestCase()
{
    // Comes first because QStandardPaths answers with its test locations only from this call on. A
    // service that asked for a folder earlier would get the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir_.isValid());
    registerGeneratedPlugins(channel_, &owner_);
    for (const QString &scheme : kSchemes)
        QDesktopServices::setUrlHandler(scheme, &urls_, "open");

    window_.resize(800, 600);
    window_.show();
    // The save and preview tests compare the dialog's parent with this window, so it is shown,
    // active and exposed before any of them runs.
    QApplication::setActiveWindow(&window_);
    QVERIFY(QTest::qWaitForWindowExposed(&window_));

    // A short silent WAV (PCM, 8 kHz, mono, 16 bit, 80 samples).
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    // The numbers in a RIFF file are little-endian, while QDataStream writes big-endian unless
    // told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // 80 samples of 2 bytes each.
    const quint32 dataSize = 160;
    // writeRawData puts down just the four letters. The << operator for a C string would write a
    // length in front and spoil the header.
    out.writeRawData("RIFF", 4);
    // Counts the bytes after this field: 36 of header and 160 of sound make 196, for a file of 204
    // bytes.
    out << quint32(36 + dataSize);
    out.writeRawData("WAVEfmt ", 8);
    // In order: length of the format block, PCM, one channel, samples per second, bytes per second
    // (8000 x 2 = 16000), bytes per sample frame and bits per sample. The byte figures follow from
    // the others, so changing the rate or the sample width means changing them too.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataSize;
    // Appended behind the stream's back, which works because the stream is not written to again.
    wav.append(QByteArray(dataSize, '\0'));
    wavPath_ = dir_.filePath(QStringLiteral("beep.wav"));
    QFile f(wavPath_);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size());
}

void TestNativeServices::cleanupTestCase()
{
    // The handlers belong to the whole process and are kept by scheme, so each one is taken back
    // separately.
    for (const QString &scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
    // The App started by the main window's test asks the keychain for the session; its answer (and
    // the warning it logs without a keychain) comes on the keychain's thread whenever the keychain
    // replies. Heard after the test log closed, it crashed the program on its way out.
    QVERIFY(testkit::waitUntil([]() { return trabajosDelLlaveroEnCurso() == 0; }));
}

QVariant TestNativeServices::invoke(const QString &method, const QVariantMap &args)
{
    // Blocks until the answer comes. A failed call leaves here as a PlatformException, which the
    // callers catch to read its code.
    return testkit::run(channel_.invoke(method, args));
}

void TestNativeServices::registersServicesInOrder()
{
    // Takes the place of the channel, so the same registration code runs and leaves only names
    // behind.
    RecordingRegistry registry;
    QObject owner;
    registerGeneratedPlugins(registry, &owner);

    // Compares names, order and number at once: a service missing, repeated or moved fails here.
    QCOMPARE(registry.order,
             (QStringList {"audio", "connectivity", "device_info", "file_selector", "keychain", "printing",
                           "sqlite", "url_launcher"}));
    // The methods are compared as lists, so their order counts as well. sqlite asks for a
    // registrar and adds no methods. The lookup below creates an empty recorder for an unknown
    // name, so it is the comparison of order above that would notice sqlite missing.
    const std::map<QString, QStringList> expected {
            {"audio", {"audio.play"}},
            {"connectivity", {"connectivity.check"}},
            {"device_info", {"device_info.machineId"}},
            {"file_selector", {"file_selector.open", "file_selector.save"}},
            {"keychain", {"keychain.read", "keychain.write", "keychain.delete"}},
            {"printing", {"printing.preview", "printing.print", "printing.share"}},
            {"sqlite", {}},
            {"url_launcher", {"url_launcher.open"}},
    };
    for (const auto &[service, methods] : expected)
        QCOMPARE(registry.recorders[service].methods, methods);
}

void TestNativeServices::saveDialogWritesTheChosenFile_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("target"); // empty: a new file in the test folder
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("accepted") << true << QString() << QString();
    // Cancelling is not an error: the expected code is empty, as in the accepted row, and the
    // difference shows in the answer and in the missing file.
    QTest::newRow("cancelled") << false << QString() << QString();
    // /proc takes no new files from anyone, so the write fails even when the tests run as root.
    QTest::newRow("unwritable place") << true << QStringLiteral("/proc/faltantes.csv") << "write_failed";
}

void TestNativeServices::saveDialogWritesTheChosenFile()
{
    QFETCH(bool, accept);
    QFETCH(QString, target);
    QFETCH(QString, expectedError);
    // Starts with a UTF-8 byte order mark and has CRLF line ends, so a change of encoding or of
    // line ends on the way to disk shows in the final comparison. The letter p ends the last hex
    // escape; a heading that began with a letter from a to f would be read as part of it.
    const QByteArray csv("\xEF\xBB\xBFproducto;faltante\r\nYerba;3\r\n");
    // accept becomes 1 or 0 in the name. The cancelled row thus looks for faltantes-0.csv, which
    // the accepted row, writing faltantes-1.csv, cannot have left there.
    if (target.isEmpty())
        target = dir_.filePath(QStringLiteral("faltantes-%1.csv").arg(accept));

    QVariantMap args;
    args.insert(QStringLiteral("suggestedName"), QStringLiteral("faltantes.csv"));
    args.insert(QStringLiteral("filters"), QStringList {QStringLiteral("csv")});
    args.insert(QStringLiteral("title"), QStringLiteral("Exportar faltantes"));
    args.insert(QStringLiteral("bytes"), csv);
    // The call is started and not waited for: its answer depends on the dialog that the next lines
    // work. Waiting here would block the test with the dialog open.
    auto pending = channel_.invoke(QStringLiteral("file_selector.save"), args);

    QFileDialog *dialog = waitForTopLevel<QFileDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), &window_);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Exportar faltantes"));
    // This is the object name inside Qt's own widget dialog. A native system dialog has no such
    // child, and the check that follows would stop the test.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("faltantes.csv"));
    if (accept) {
        // A full path typed as the name takes precedence over the folder the dialog is showing, so
        // the dialog need not be moved first.
        name->setText(target);
        // accept is protected in QFileDialog and public in QDialog. The call is virtual, so going
        // through the base class still runs the file dialog's own checks.
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, as the button does
    } else {
        dialog->reject();
    }

    QVariant result;
    QString error;
    try {
        // A failure leaves error with the code and result null, while success and cancelling leave
        // error empty, so one comparison serves all three rows.
        result = testkit::run(std::move(pending));
    } catch (const PlatformException &e) {
        error = e.code();
    }
    QCOMPARE(error, expectedError);
    // Cancelled or failed, the call must give no path and leave no file behind.
    if (!accept || !expectedError.isEmpty()) {
        QVERIFY(result.isNull());
        QVERIFY(!QFile::exists(target));
        return;
    }
    // The answer is the path chosen in the dialog, not the suggested name.
    QCOMPARE(result.toString(), target);
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), csv);
}

void TestNativeServices::openDialogReadsTheChosenFiles()
{
    const QString a = dir_.filePath(QStringLiteral("a.csv"));
    const QString b = dir_.filePath(QStringLiteral("b.csv"));
    for (const QString &path : {a, b}) {
        // Declared inside the loop so that the file is closed, and its contents flushed, before
        // the dialog reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each file holds its own base name (a.csv holds "a;1"), so contents answered under the
        // wrong name would be noticed.
        f.write(QFileInfo(path).baseName().toUtf8() + ";1\n");
    }

    QVariantMap args;
    args.insert(QStringLiteral("multiple"), true);
    args.insert(QStringLiteral("filters"), QStringList {QStringLiteral("csv"), QStringLiteral("txt")});
    args.insert(QStringLiteral("title"), QStringLiteral("Importar"));
    auto pending = channel_.invoke(QStringLiteral("file_selector.open"), args);

    QFileDialog *dialog = waitForTopLevel<QFileDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    // The extensions form a single filter, with a label in capitals and one pattern for each, so
    // csv and txt files are listed together.
    QCOMPARE(dialog->nameFilters(), QStringList {QStringLiteral("CSV, TXT (*.csv *.txt)")});
    dialog->setDirectory(dir_.path());
    // Several names go in quotes, separated by spaces, which is the form QFileDialog splits into
    // files when it is accepted.
    dialog->selectFile(QStringLiteral("\"a.csv\" \"b.csv\""));
    static_cast<QDialog *>(dialog)->accept();

    const QVariantList files = testkit::run(std::move(pending)).toList();
    QCOMPARE(files.size(), 2);
    QStringList names;
    for (const QVariant &v : files) {
        const QVariantMap m = v.toMap();
        names.append(m.value(QStringLiteral("name")).toString());
        // The path is checked against the name in the same entry, so the three values of each file
        // are known to belong together whatever order the files come in.
        QCOMPARE(m.value(QStringLiteral("path")).toString(), dir_.filePath(names.last()));
        QCOMPARE(m.value(QStringLiteral("bytes")).toByteArray(),
                 QFileInfo(names.last()).baseName().toUtf8() + ";1\n");
    }
    // The order of the answer is not part of the test, so the names are sorted before comparing.
    names.sort();
    QCOMPARE(names, (QStringList {QStringLiteral("a.csv"), QStringLiteral("b.csv")}));
}

void TestNativeServices::openDialogRefusesAFileOverTheLimit()
{
    // Sparse: it weighs 50 MB and a byte without taking the disk.
    const QString path = dir_.filePath(QStringLiteral("tomografía.pdf"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte over the limit, 52,428,801 in all, so a limit counted in units of 1024 x 1024
        // is tested right at its edge.
        QVERIFY(f.resize(50 * 1024 * 1024 + 1));
    }
    QVariantMap args;
    args.insert(QStringLiteral("multiple"), true);
    args.insert(QStringLiteral("filters"), QStringList {QStringLiteral("pdf")});
    args.insert(QStringLiteral("title"), QStringLiteral("Subir foto o PDF"));
    // The peak is reset before the starting figure is taken, so memory used by earlier tests does
    // not count against this call.
    testkit::resetPeakMemory();
    const qint64 before = testkit::residentMemory();
    auto pending = channel_.invoke(QStringLiteral("file_selector.open"), args);
    QFileDialog *dialog = waitForTopLevel<QFileDialog>();
    QVERIFY(dialog);
    dialog->setDirectory(dir_.path());
    dialog->selectFile(QStringLiteral("tomografía.pdf"));
    static_cast<QDialog *>(dialog)->accept();
    try {
        // Must throw. If it returns, the next line fails the test.
        testkit::run(std::move(pending));
        QFAIL("a file over the limit was read");
    } catch (const PlatformException &e) {
        QCOMPARE(e.code(), QString::fromLatin1(platform::codes::kReadFailed));
        QCOMPARE(e.message(), QStringLiteral("El archivo tomografía.pdf pesa más de 50 MB: no se puede usar."));
    }
    // The file is over 50 MB, so reading it whole before refusing it would push the peak past
    // these 40 MB. This shows that the size is checked before the contents are loaded.
    QVERIFY(testkit::peakMemory() - before < 40 * 1024 * 1024);
    QFile::remove(path);
}

void TestNativeServices::openDialogForImagesStartsInPictures()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(QDir().mkpath(pictures));
    // Capitals in an extension make no difference, but all the extensions must be of images: the
    // next check adds csv and no longer gets the pictures folder.
    QCOMPARE(nativeservices::startFolderFor({QStringLiteral("png"), QStringLiteral("JPG")}), pictures);
    QVERIFY(nativeservices::startFolderFor({QStringLiteral("png"), QStringLiteral("csv")}) != pictures);
    QVERIFY(QDir(pictures).removeRecursively());
    // A folder that does not exist: the home folder, never the process's working folder.
    QCOMPARE(nativeservices::startFolderFor({QStringLiteral("png")}), QDir::homePath());
    // Made again because the dialog below has to find it in order to open there.
    QVERIFY(QDir().mkpath(pictures));

    QVariantMap args;
    args.insert(QStringLiteral("filters"), QStringList {QStringLiteral("png"), QStringLiteral("jpg")});
    args.insert(QStringLiteral("title"), QStringLiteral("Elegí el logo"));
    auto pending = channel_.invoke(QStringLiteral("file_selector.open"), args);
    QFileDialog *dialog = waitForTopLevel<QFileDialog>();
    QVERIFY(dialog);
    // Both sides are resolved to their real paths, so a symbolic link along the way does not make
    // equal folders look different.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(pictures).canonicalPath());
    // Sized for its columns, within the screen.
    const QSize room = dialog->screen()->availableSize() * 0.9;
    // 900 wide, or nine tenths of the screen if that is less: 900 on a screen 1920 wide (1728
    // would be available), 720 on one 800 wide.
    QCOMPARE(dialog->width(), qMin(900, room.width()));

    // Dates in the application's locale (the program sets es-AR at start), not the system's.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    const QString file = dir_.filePath(QStringLiteral("logo.png"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("png") == 3);
    }
    dialog->setDirectory(dir_.path());
    // The dates come through a proxy model set on the dialog, so the test has to read them from
    // the proxy: the model underneath would give its own format.
    QAbstractProxyModel *proxy = dialog->proxyModel();
    QVERIFY(proxy);
    auto *files = qobject_cast<QFileSystemModel *>(proxy->sourceModel());
    QVERIFY(files);
    QModelIndex date;
    // QFileSystemModel reads folders on another thread, so the new file may not have a row yet.
    // Column 3 is the date of modification.
    QVERIFY(testkit::waitUntil([&]() {
        date = proxy->mapFromSource(files->index(file, 3));
        return date.isValid();
    }));
    QCOMPARE(date.data().toString(),
             QLocale(QLocale::Spanish, QLocale::Argentina)
                     .toString(QFileInfo(file).lastModified(), QLocale::ShortFormat));
    // Closing the dialog still finishes the pending call, with an empty list and no exception.
    dialog->reject();
    QVERIFY(testkit::run(std::move(pending)).toList().isEmpty());
}

// Last but one: the translators stay installed for the rest of the program.
void TestNativeServices::qtTextsInArgentineSpanish()
{
    // The result is checked with a message because the texts depend on a file of Qt's
    // installation, and its absence would otherwise look like a wrong translation further down.
    QVERIFY2(nativeservices::installQtTexts(*qApp), "Qt's Spanish translations (qtbase_es.qm) not found");
    QCOMPARE(QLocale().name(), QStringLiteral("es_AR"));
    // Qt's own Spanish...
    QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QLatin1String("Look in:"));
    // ...and over it what that leaves in English or words as in Spain.
    QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Carpeta"));
    // Translations are looked up by context and exact source text, so the & of the shortcut has to
    // be in the same place as in Qt's own string.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("&Nombre del archivo:"));
}

void TestNativeServices::urlLauncherOpensOnlyAllowedAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected"); // "opened" or the error code
    QTest::newRow("whatsapp web") << "https://wa.me/5491122334455"
                                  << "opened";
    QTest::newRow("whatsapp app") << "whatsapp://send?phone=5491122334455"
                                  << "opened";
    // Has a plus sign and spaces, as people write phone numbers: the address must be accepted with
    // them.
    QTest::newRow("phone") << "tel:+54 11 4444-5555"
                           << "opened";
    QTest::newRow("mail") << "mailto:administracion@example.com"
                          << "opened";
    QTest::newRow("http") << "http://example.com/contrato"
                          << "opened";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "url_not_allowed";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "url_not_allowed";
    QTest::newRow("other scheme") << "smb://servidor/compartido"
                                  << "url_not_allowed";
    // The scheme is allowed, but there is no host between the second and third slash. This row
    // shows that the scheme alone is not enough.
    QTest::newRow("no host") << "https:///ruta"
                             << "url_not_allowed";
    // A plain path has no scheme at all, so it must not be taken for a local program or file.
    QTest::newRow("relative") << "/usr/bin/xterm"
                              << "url_not_allowed";
    // An empty address counts as a missing argument and not as a forbidden address, hence the
    // different code.
    QTest::newRow("empty") << ""
                           << "invalid_argument";
}

void TestNativeServices::urlLauncherOpensOnlyAllowedAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    // The recorder is shared by all the rows, and an address from the row before would spoil both
    // comparisons below.
    urls_.opened.clear();
    QVariantMap args;
    args.insert(QStringLiteral("url"), url);
    try {
        QVERIFY(invoke(QStringLiteral("url_launcher.open"), args).toBool());
        // Reached only when the call succeeded. In a row that expects a refusal it fails and
        // prints the code that should have come.
        QCOMPARE(QStringLiteral("opened"), expected);
        QCOMPARE(urls_.opened, QList<QUrl> {QUrl(url)});
    } catch (const PlatformException &e) {
        QCOMPARE(e.code(), expected);
        // Besides answering with the error, the refused address must not have been handed over.
        QVERIFY(urls_.opened.isEmpty());
    }
}

void TestNativeServices::badArgumentsAnswerErrors_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<QString>("expected"); // error code, or "" for a plain answer

    // Builds arguments with a single key, which is what the rows need: one value wrong, or another
    // one missing.
    const auto map = [](const char *key, const QVariant &value) {
        QVariantMap m;
        m.insert(QString::fromLatin1(key), value);
        return m;
    };
    // The one row that must succeed. It shows that the errors of the other sound rows come from
    // their arguments and not from sound failing altogether.
    QTest::newRow("sound played") << "audio.play" << map("asset", wavPath_) << "";
    QTest::newRow("sound missing") << "audio.play" << map("asset", QStringLiteral(":/assets/no-existe.wav"))
                                   << "not_found";
    QTest::newRow("sound not named") << "audio.play" << QVariantMap() << "invalid_argument";
    // The bytes are there and of the right type, so the argument check passes and it is the
    // loading of the PDF that fails, with its own code.
    QTest::newRow("print not a pdf") << "printing.print" << map("bytes", QByteArray("hola")) << "invalid_pdf";
    QTest::newRow("preview without bytes") << "printing.preview" << QVariantMap() << "invalid_argument";
    QTest::newRow("share without bytes") << "printing.share" << QVariantMap() << "invalid_argument";
    QTest::newRow("keychain without key") << "keychain.read" << QVariantMap() << "invalid_argument";
    QTest::newRow("keychain write without value")
            << "keychain.write" << map("key", QStringLiteral("k")) << "invalid_argument";
    // The key is present with a value of the wrong type, which must be refused just like a missing
    // one.
    QTest::newRow("save with bad bytes")
            << "file_selector.save" << map("bytes", QStringList()) << "invalid_argument";
}

void TestNativeServices::badArgumentsAnswerErrors()
{
    QFETCH(QString, method);
    QFETCH(QVariantMap, args);
    QFETCH(QString, expected);
    QString got;
    try {
        // A plain answer is null here, and got stays empty to match the "" of its row.
        QVERIFY(invoke(method, args).isNull());
    } catch (const PlatformException &e) {
        got = e.code();
    }
    QCOMPARE(got, expected);
}

void TestNativeServices::answersWithoutDialogs()
{
    // The result depends on the machine running the tests, so only the vocabulary is checked, and
    // that there is at least one word: being offline has its own, "none".
    const QStringList known {"wifi", "ethernet", "mobile", "vpn", "bluetooth", "other", "none"};
    const QStringList kinds = invoke(QStringLiteral("connectivity.check"), {}).toStringList();
    QVERIFY(!kinds.isEmpty());
    for (const QString &kind : kinds)
        QVERIFY2(known.contains(kind), qPrintable(kind));

    const QVariant id = invoke(QStringLiteral("device_info.machineId"), {});
    const QByteArray system = QSysInfo::machineUniqueId();
    // Some systems have no identifier. The answer must then be null, so that the caller can tell
    // it from a real one.
    QCOMPARE(id.isNull(), system.isEmpty());
    QCOMPARE(id.toString(), QString::fromLatin1(system));
}

void TestNativeServices::pdfPagesReachThePrinter_data()
{
    QTest::addColumn<QPageSize>("size");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("id"); // the printer's named size (QPageSize::Custom: none)
    QTest::addColumn<bool>("landscape");
    QTest::newRow("A4, two pages") << QPageSize(QPageSize::A4) << 2 << int(QPageSize::A4) << false;
    // Given as 297 x 210 mm, wider than tall, it has to be recognised as A4 turned on its side and
    // not as a size of its own.
    QTest::newRow("A4 landscape (the weekly menu)")
            << QPageSize(QSizeF(297, 210), QPageSize::Millimeter) << 1 << int(QPageSize::A4) << true;
    // 80 x 200 mm matches no named paper, so the size is kept as a custom one, and upright because
    // it is taller than wide.
    QTest::newRow("80 mm ticket") << QPageSize(QSizeF(80, 200), QPageSize::Millimeter) << 1
                                  << int(QPageSize::Custom) << false;
}

void TestNativeServices::pdfPagesReachThePrinter()
{
    QFETCH(QPageSize, size);
    QFETCH(int, pages);
    const auto document = testkit::run(nativeservices::loadPdf(makePdf(pages, size)));
    QVERIFY(document);

    const QString out = dir_.filePath(QStringLiteral("impreso.pdf"));
    // The rows share this file name, so a file left by the row before could pass for the result of
    // this one.
    QFile::remove(out);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    // Must come before painting: the printer takes its page layout when painting begins.
    nativeservices::matchPageToDocument(*document, printer);
    // The print dialog gets the document's named paper and its orientation, not the default one.
    QFETCH(int, id);
    QFETCH(bool, landscape);
    QCOMPARE(int(printer.pageLayout().pageSize().id()), id);
    QCOMPARE(printer.pageLayout().orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QVERIFY(nativeservices::paintPdf(*document, printer));

    QPdfDocument printed;
    QCOMPARE(printed.load(out), QPdfDocument::Error::None);
    QCOMPARE(printed.pageCount(), pages);
    // In points, 72 to the inch: 595 x 842 for A4 and about 227 wide for the 80 mm ticket. The
    // margin of 1.5 points, half a millimetre, allows for rounding between units.
    const QSizeF expected = size.size(QPageSize::Point);
    for (int i = 0; i < pages; ++i) {
        QVERIFY(qAbs(printed.pagePointSize(i).width() - expected.width()) < 1.5);
        QVERIFY(qAbs(printed.pagePointSize(i).height() - expected.height()) < 1.5);
        // Something was drawn: the page is not blank.
        const QImage image = printed.render(i, QSize(200, 200 * expected.height() / expected.width()));
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < 128;
        QVERIFY2(ink, qPrintable(QStringLiteral("page %1 is blank").arg(i + 1)));
    }
}

// Printed to a PDF file, the document is written as it is (text and fonts kept), not as pictures of
// its pages; the preview and a range of pages still draw them.
void TestNativeServices::pdfFileGetsTheDocumentItself()
{
    const QByteArray bytes = makePdf(2, QPageSize(QPageSize::A4));
    const auto document = testkit::run(nativeservices::loadPdf(bytes));
    QVERIFY(document);
    const QString out = dir_.filePath(QStringLiteral("archivo.pdf"));
    QFile::remove(out);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    nativeservices::matchPageToDocument(*document, printer);
    QPrintPreviewWidget preview(&printer);
    // The widget emits this signal both to draw the preview and to print, so one handler goes
    // through both paths of printPdf. A QVERIFY that fails inside the lambda leaves only the
    // lambda.
    connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
            [&](QPrinter *destino) { QVERIFY(nativeservices::printPdf(bytes, *document, *destino)); });
    preview.updatePreview();
    QVERIFY(testkit::waitUntil([&] { return preview.pageCount() == 2; }));
    // Drawing the preview must not touch the output file, even though the printer already has its
    // name.
    QVERIFY(!QFile::exists(out));

    // Emits paintRequested once more, now for the real output, and this time the file has to
    // appear.
    preview.print();
    QFile escrito(out);
    QVERIFY(escrito.open(QIODevice::ReadOnly));
    // Equal byte for byte, which a document painted again page by page would not be.
    QCOMPARE(escrito.readAll(), bytes);
    escrito.close();

    // Removed so that the whole copy written above cannot be mistaken for the result of printing
    // the range.
    QFile::remove(out);
    printer.setPrintRange(QPrinter::PageRange);
    // Page 2 alone. The original bytes hold both pages, so copying them would print more than was
    // asked and the page has to be drawn.
    printer.setFromTo(2, 2);
    QVERIFY(!nativeservices::printsWholePdfFile(printer));
    QVERIFY(nativeservices::printPdf(bytes, *document, printer));
    QVERIFY(escrito.open(QIODevice::ReadOnly));
    const QByteArray dibujado = escrito.readAll();
    // A PDF was written, and it is not the original document.
    QVERIFY(dibujado.startsWith("%PDF") && dibujado != bytes);
}

void TestNativeServices::previewShowsTheDocument()
{
    QVariantMap args;
    args.insert(QStringLiteral("bytes"), makePdf(3, QPageSize(QPageSize::A4)));
    args.insert(QStringLiteral("name"), QStringLiteral("Presupuesto 12"));
    auto pending = channel_.invoke(QStringLiteral("printing.preview"), args);

    QPrintPreviewDialog *dialog = waitForTopLevel<QPrintPreviewDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), &window_);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->printer()->docName(), QStringLiteral("Presupuesto 12"));
    auto *preview = dialog->findChild<QPrintPreviewWidget *>();
    QVERIFY(preview);
    // The pages are painted once the dialog's event loop gets to them, so the count is retried
    // until it reaches 3.
    QTRY_COMPARE(preview->pageCount(), 3);
    dialog->reject();
    // Closing without printing still finishes the call, with an answer that reads as false.
    QCOMPARE(testkit::run(std::move(pending)).toBool(), false);
}

void TestNativeServices::mainWindowKeepsItsFrameAndQuitsWhenClosed()
{
    // Closed first so that MainWindow is the only window left: with another one visible, closing
    // it would not end the event loop.
    window_.close();
    // The main window registers its services on the shared channel, so that one has to start empty
    // for the list below to be exact.
    PlatformChannel::instance().clear();
    {
        // The inner block destroys the window before the shared channel is cleared for the second
        // time.
        MainWindow window;
        const QRect frame = window.geometry();
        QString error;
        QVERIFY2(window.startEngine(QStringLiteral(QUELVARA_APP_LIBRARY), &error), qPrintable(error));
        // Loading App must not change the frame the window chose for itself; the size is checked
        // again once it is shown.
        QCOMPARE(window.geometry(), frame);
        QCOMPARE(PlatformChannel::instance().registeredServices(),
                 (QStringList {"audio", "connectivity", "device_info", "file_selector", "keychain",
                               "printing", "sqlite", "url_launcher"}));

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), frame.size());

        // Closing the only window ends the event loop of the program.
        QTimer::singleShot(0, &window, &QWidget::close);
        // Gives up after ten seconds with code 1, so a window that fails to end the loop makes the
        // comparison fail instead of hanging the run.
        QTimer::singleShot(10000, qApp, []() { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
    }
    PlatformChannel::instance().clear();
}

void TestNativeServices::windowFitsTheScreen_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("first");
    QTest::newRow("large screen") << QSize(2560, 1400) << QSize(1280, 800);
    // At a scale of 1.5 the screen measures 1440 / 1.5 = 960 by 900 / 1.5 = 600, of which 570 are
    // available. The window takes nearly all of it, leaving 16 by 10.
    QTest::newRow("1440 x 900 at 1.5") << QSize(960, 570) << QSize(944, 560);
    // Width and height are settled separately: 1280 still fits in 1366, while the height comes
    // down to 680.
    QTest::newRow("laptop 1366 x 768") << QSize(1366, 728) << QSize(1280, 680);
    // With so little room the window takes the whole available area.
    QTest::newRow("tiny screen") << QSize(600, 400) << QSize(600, 400);
}

// The first size fits the available screen, never below the minimum unless the screen is smaller;
// the window cannot be made smaller than the minimum at which the pages work.
void TestNativeServices::windowFitsTheScreen()
{
    QFETCH(QSize, available);
    QFETCH(QSize, first);
    // The calculation takes the screen's size as an argument, so screens the test machine does not
    // have can be tried. The rest of the test uses the real one.
    QCOMPARE(MainWindow::firstSize(available), first);

    MainWindow window;
    const QSize screen = window.screen()->availableGeometry().size();
    QVERIFY(window.width() <= screen.width() && window.height() <= screen.height());
    // boundedTo takes the smaller width and the smaller height, so on a small screen the minimum
    // never asks for more than there is.
    QCOMPARE(window.minimumSize(), MainWindow::kMinimumSize.boundedTo(screen));
    window.resize(360, 300);
    QVERIFY(window.width() >= window.minimumWidth() && window.height() >= window.minimumHeight());
}

void TestNativeServices::secondStartAsksTheFirstToShow()
{
    // Twelve random hex digits keep the name apart from a running copy of the program and from
    // other test runs at the same time.
    const QString nombre = QStringLiteral("quelvara-prueba-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // On the heap so that it can be destroyed halfway through the test, while the second copy
    // still exists.
    auto primera = std::make_unique<InstanciaUnica>(nombre);
    QCOMPARE(primera->tomar(), InstanciaUnica::Resultado::Primera);
    QSignalSpy pedidos(primera.get(), &InstanciaUnica::mostrarPedido);

    // Something else on the socket is not a request to show the window.
    QLocalSocket ajeno;
    ajeno.connectToServer(nombre);
    QVERIFY(ajeno.waitForConnected(1000));
    ajeno.write("borrar todo\n");
    QVERIFY(ajeno.waitForBytesWritten(1000));

    InstanciaUnica segunda(nombre);
    QCOMPARE(segunda.tomar(), InstanciaUnica::Resultado::Avisada);
    QVERIFY(pedidos.wait(5000));
    // One request in all: the second start's. The unknown line sent before it must not have added
    // another.
    QCOMPARE(pedidos.size(), 1);

    // The first copy gone (its socket left behind as after a crash), the next start is the first.
    primera.reset();
    // segunda is still alive at this point, so this also shows that a copy which only gave notice
    // does not hold the place.
    InstanciaUnica tercera(nombre);
    QCOMPARE(tercera.tomar(), InstanciaUnica::Resultado::Primera);
}

// The lock lives beside the store: a start with another temporary folder finds the running copy.
void TestNativeServices::secondStartWithAnotherTempFolderFindsTheFirst()
{
    const QString nombre = QStringLiteral("quelvara-prueba-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QCOMPARE(InstanciaUnica::carpetaDelAlmacen(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    InstanciaUnica primera(nombre);
    QCOMPARE(primera.tomar(), InstanciaUnica::Resultado::Primera);

    QTemporaryDir otraTemporal;
    QVERIFY(otraTemporal.isValid());
    // A null value means the variable was not set and an empty one that it was set to nothing; the
    // difference decides below whether to remove it or put it back.
    const QByteArray antes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(otraTemporal.path()));
    // Makes sure that Qt really answers with the new folder. Otherwise the second start would use
    // the same one and the test would prove nothing.
    QCOMPARE(QDir::tempPath(), otraTemporal.path());
    InstanciaUnica segunda(nombre);
    // Kept and checked only after TMPDIR is restored: a failing QVERIFY returns at once and would
    // leave the variable changed for the rest of the program.
    const InstanciaUnica::Resultado resultado = segunda.tomar();
    if (antes.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", antes);
    // Its request cannot reach the first copy's socket in the other temporary folder, but it does
    // not open the store beside it.
    QVERIFY(resultado != InstanciaUnica::Resultado::Primera);
}

QUELVARA_TEST_MAIN(TestNativeServices)
#include "tst_native_services.moc"
