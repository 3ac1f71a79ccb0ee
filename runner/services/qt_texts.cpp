/*
 * Puts Qt's own texts and the file dialog's dates into the application's Spanish. Two translators
 * work in layers: Qt's catalogue below, and over it a small table that is consulted first and
 * needs to hold only the texts it replaces. The default locale is set before anything else,
 * because both the catalogue lookup and the date column read it.
 */
#include "services/qt_texts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace nativeservices {

namespace {

// Texts of Qt that its Spanish translations leave in English (contexts new in Qt 6) or word with
// Spain's "fichero" and "usted", by context and source.
class TextosDeQt : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // No catalogue is loaded into this translator, so the base class would call it empty although
    // it has texts to give.
    bool isEmpty() const override { return false; }

    // The key joins context and source, as in "QFileDialog|Files of type:", so the same source in
    // another context is left alone. An unknown key gives a null string, which makes Qt ask the
    // next translator.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        static const QHash<QByteArray, QString> textos {
                {"QAbstractFileIconProvider|Folder", QStringLiteral("Carpeta")},
                {"QAbstractFileIconProvider|File", QStringLiteral("Archivo")},
                {"QAbstractFileIconProvider|%1 File", QStringLiteral("Archivo %1")},
                {"QAbstractFileIconProvider|Drive", QStringLiteral("Unidad")},
                {"QAbstractFileIconProvider|Shortcut", QStringLiteral("Acceso directo")},
                {"QFileDialog|File &name:", QStringLiteral("&Nombre del archivo:")},
                {"QFileDialog|Files of type:", QStringLiteral("Tipo de archivo:")},
                {"QFileDialog|All Files (*)", QStringLiteral("Todos los archivos (*)")},
                {"QFileDialog|%1 already exists.\nDo you want to replace it?",
                 QStringLiteral("%1 ya existe.\n¿Querés reemplazarlo?")},
                {"QFileDialog|%1\nFile not found.\nPlease verify the correct file name was given.",
                 QStringLiteral("%1\nNo se encontró el archivo.\nRevisá que el nombre sea el correcto.")},
                {"QFileSystemModel|Invalid filename", QStringLiteral("Nombre de archivo no válido")},
        };
        return textos.value(QByteArray(context) + '|' + source);
    }
};

// The modification date column in the default locale's short format.
class FechasLocales : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // QFileSystemModel orders its columns as name, size, type and date, counted from 0.
        constexpr int kColumnaFecha = 3;
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        // The index belongs to this proxy, while lastModified() accepts only the file model's own,
        // hence mapToSource. With any other source model the cast gives null and the data passes
        // through unchanged.
        if (files && index.column() == kColumnaFecha && role == Qt::DisplayRole)
            return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

bool installQtTexts(QCoreApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    auto *qt = new QTranslator(&app);
    // For es-AR the lookup tries qtbase_es_AR and then shorter names such as qtbase_es.
    const bool loaded = qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(qt);
    // Installed last, so asked first.
    QCoreApplication::installTranslator(new TextosDeQt(&app));
    return loaded;
}

void localizeFileDialog(QFileDialog *dialog)
{
    dialog->setProxyModel(new FechasLocales(dialog));
}

} // namespace nativeservices
