/*
 * Reads a text file of KEY=VALUE lines into one table shared by the whole process and notes that
 * it was loaded. load() makes its checks before touching that table, so a call that throws leaves
 * earlier values in place, while one that succeeds replaces them all.
 */
#include "core/environment.h"

#include "core/errors.h"

#include <QFile>
#include <QHash>

namespace environment {

namespace {

struct Loaded
{
    bool done = false;
    QHash<QString, QString> values;
};

Loaded &loaded()
{
    static Loaded state;
    return state;
}

QHash<QString, QString> parse(const QString &text)
{
    QHash<QString, QString> values;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no "=" and those with nothing before it.
        if (eq <= 0)
            continue;
        // Only the first "=" separates, so "A=b=c" gives "b=c". A repeated key keeps its last
        // value.
        values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}

} // namespace

QString defaultAssetPath()
{
    return QStringLiteral(":/assets/.env");
}

void load(const QString &assetPath)
{
    QFile file(assetPath);
    if (!file.exists())
        throw AppError(QStringLiteral("No se encontró el archivo de entorno %1").arg(assetPath));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("No se pudo leer el archivo de entorno %1").arg(assetPath));
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw AppError(QStringLiteral("El archivo de entorno %1 está vacío").arg(assetPath));
    loaded().values = parse(QString::fromUtf8(bytes));
    loaded().done = true;
}

bool isLoaded()
{
    return loaded().done;
}

} // namespace environment
